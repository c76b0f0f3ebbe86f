#pragma once

#include "ui/browser/FileBrowserGroupComponent.h"
#include "ui/browser/FileBrowserTrackComponent.h"
#include "ui/controls/TarvolinComponent.h"
#include "ui/controls/TarvolinKnobComponent.h"
#include "ui/controls/TarvolinKnobTooltip.h"
#include "ui/controls/TarvolinSuppressionMeterComponent.h"
#include "ui/controls/TarvolinTooltipWindow.h"
#include "ui/controls/TransparentButton.h"
#include "ui/dialogs/WindowEventsWatcher.h"
#include "ui/look/TarvolinLookAndFeel.h"
#include "ui/waveform/TarvolinWaveViewer.h"
#include "workspace/TarvolinWorkspace.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class UserPrompts;

/**
    The content of the main window: it owns everything the user sees and
    everything that plays. The controls, the audio chain (transport, device
    manager and player), the thread pool of the overview jobs, the file
    browser, the waveform viewer and the workspace are members, built in
    the order they are declared; the constructor then wires them, opens the
    audio device and, on the very first start, shows the settings dialog.

    It is the menu-bar model of the window and the first target of its
    command manager: every menu item, key and most buttons become numbered
    commands (TarvolinCommands) that it performs.

    Its concerns live in separate files: construction and destruction here,
    the fixed layout, the menus and commands, the command handlers, the
    reactions to the workspace and the controls, files dragged onto the
    window, and the command line and quit request.

    Owner: the main window, as its content. The questions and jobs of every
    flow go through its UserPrompts: the program's real windows, or a
    scripted user in tests.

    Threads: message thread only. The audio device thread reaches the groups
    through player and transport only; overview jobs run on threadPool. The
    destructor detaches both before the workspace and its groups go.
*/
class TarvolinMainComponent : public juce::Component,
                              public juce::Slider::Listener,
                              public juce::Button::Listener,
                              public juce::Label::Listener,
                              public juce::MenuBarModel,
                              public juce::ApplicationCommandTarget,
                              private juce::Timer,
                              public juce::FileDragAndDropTarget,
                              public juce::ChangeListener
{
public:
    /** Its own size: the window adds the menu bar above it. */
    static constexpr int width = 1280;
    static constexpr int height = 760;

    /** With prompts null the component asks through the program's real
        windows; tests hand in their own, which must outlive it. */
    explicit TarvolinMainComponent (UserPrompts* prompts = nullptr);
    ~TarvolinMainComponent() override;

    //==============================================================================
    // Files and quitting

    /** Opens the files named on the command line of this or a later start
        (absolute paths, one per argument): playback stops, the workspace
        imports them, and the pending tracks are committed on a later pass
        of the message loop. */
    void openFilesFromCommandLine (const juce::StringArray& paths);

    /** Closes every group (each unsaved one asks first) and then quits
        through the "Quit" command; a cancelled question keeps everything. */
    void requestQuit();

    /** True while rows of the browser or files from outside are dragged over
        the window: requests from later starts wait meanwhile. */
    bool isDragInProgress() const;

    //==============================================================================
    // Saving the current group

    /** Saves the current group under a name the user chooses (".vrk" is
        added when missing; replacing another file is asked first). The
        workspace refuses another open group's file, and tells the user when
        the save fails: the group then stays unsaved. */
    void saveGroupAsWithDialog();

    /** Saves the current group into the file it belongs to: its own storage
        file, or the user's file it keeps while it works on an analysis
        result. False when it has no such file (never saved): the caller then
        saves with the dialog. A save that failed was shown and counts as
        done. */
    bool saveGroupToItsFile();

    //==============================================================================
    // What the window, the application and tests reach

    TarvolinWorkspace& getWorkspace() noexcept                          { return workspace; }
    UserPrompts& getPrompts() noexcept                                  { return prompts; }
    juce::ApplicationCommandManager& getCommandManager() noexcept       { return commandManager; }
    juce::AudioDeviceManager& getDeviceManager() noexcept               { return deviceManager; }
    juce::AudioTransportSource& getTransport() noexcept                 { return transport; }
    juce::ThreadPool& getThreadPool() noexcept                          { return threadPool; }
    juce::Component& getOverlay() noexcept                              { return overlay; }

    /** The child named by its member name ("focusKnob", "tracksTable" ...), or
        nullptr: for tests of the layout. */
    juce::Component* findChildByMemberName (const juce::String& memberName);

    //==============================================================================
    // Layout
    void paint (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;

    // Commands and menus
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    // Reactions to the workspace and the controls
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    // Files dragged onto the window from outside: imported while the drag is
    // over the window, taken back when it leaves, kept when dropped.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The meter's range: its level maps onto this many dB. */
    static constexpr float meterRangeDb = 60.0f;
    static constexpr int timerIntervalMs = 33;

private:
    void timerCallback() override;

    void registerCommandsAndKeys();
    void setUpKnobsAndSliders();
    void setUpButtons();
    void setUpImageButton (juce::ImageButton& button, const char* normal, const char* over, const char* down);
    void openAudioDevice();

    // Handlers of the commands
    void handlePlayStop();
    void handleSettings();
    void handleQuit();
    void handleFilesDropped();
    void handleOpenGroups();
    void handleSaveGroup();
    void handleSaveAllGroups();
    void handleImportTracks();
    void handleImportFolders();
    void handleImportFromGroupFile();
    void handleAnalyse (bool allGroups);
    void handleWarnings();
    void handleAbout();

    // The export commands: the refusals, the folder, the overwrite question.
    void handleExportTrack();
    void handleExportGroup();
    void handleExportAllGroups();

    /** The folder an export goes to: the given default without asking when
        the settings give a fixed target, else the user's choice (an empty
        File when cancelled). */
    juce::File chooseExportFolder (const juce::File& defaultFolder, const juce::String& title,
                                   const juce::File& startFolder, const juce::String& patterns);

    /** A menu item's message, which invokes the command of its file dialog. */
    void postDialogCommand (juce::CommandID dialogCommand);

    /** Opens a page of TarvolinWebAddresses in the default browser; when no
        browser starts, the "No suitable browser found." warning. */
    void openWebPage (const juce::String& address);

    /** Opens one of the guides below Resources/ with the system's viewer; a
        failure is not reported. */
    void openGuide (const juce::String& resourcePath);

    /** The help button's menu: the manual and the web pages. */
    void showHelpMenu();

    bool isPlaying() const                                              { return transport.isPlaying(); }

    /** Knobs at 0 and disabled with their dark images, bypass and A/B off
        and disabled: no processed track is selected. */
    void showControlsOff();

    /** A knob moved: the selected track of the current group takes its
        value (KnobValues::unchanged keeps one) and its overview follows. */
    void takeKnobValues (float focus, float fine);

    /** Queues the group's overview job when the pool is idle and no flow
        changes the groups; otherwise the group waits for the next idle pass. */
    void refreshOverview (Group& group);

    /** A number typed into a read-out turns its knob. */
    void takeTypedValue (TarvolinKnobTooltip& readOut, TarvolinKnobComponent& knob);

    /** Moves the zoom by a tenth of its range up (+1) or down (-1). */
    void stepZoom (float direction);

    /** Stops playback as the play button would, when playing. */
    void stopPlayback();

    //==============================================================================
    // Declared first: everything after may ask through them.
    std::unique_ptr<UserPrompts> ownPrompts;
    UserPrompts& prompts;

    juce::ApplicationCommandManager commandManager;
    juce::ThreadPool threadPool;
    juce::File backgroundImageFile;
    TarvolinLookAndFeel lookAndFeel;

    TarvolinKnobTooltip focusReadOut, fineReadOut;
    TarvolinKnobComponent focusKnob, levelSlider, zoomSlider, fineKnob;
    TarvolinSuppressionMeterComponent meter;

    juce::ImageButton bypassButton, previousButton, nextButton, playButton, processButton, exportButton,
                      zoomInButton, zoomOutButton, selectFilesButton, clipButton;
    juce::ToggleButton abButton;
    juce::ImageButton siteButton, storeButton, helpButton;
    TransparentButton aboutButtonLeft, aboutButtonRight;

    TarvolinComponent logoImage, focusImage, focusDisabledImage, fineImage, fineDisabledImage;

    /** Paints nothing; shown over everything while the component is
        disabled, it takes every click. */
    juce::Component overlay;

    juce::AudioTransportSource transport;
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer player;

    TarvolinComponent browserHeader;
    TarvolinWaveViewer waveViewer;

    // The workspace comes before the tables: they read it from their first
    // moment (a table asks its model for the rows as soon as it has one).
    TarvolinWorkspace workspace;

    FileBrowserTrackComponent tracksTable;
    FileBrowserGroupComponent groupsTable;

    std::unique_ptr<TarvolinTooltipWindow> tooltipWindow;

    /** What a closed menu, alert or dialog covered is drawn again. */
    WindowEventsWatcher windowEventsWatcher;

    /** Files were dropped on the window and wait to be committed. */
    bool dropPending = false;

    /** Files from outside are being dragged over the window. */
    bool externalFileDrag = false;

    /** A knob moved while an overview job was in the pool: this group's
        overview is refreshed once more when the pool is idle again. */
    juce::WeakReference<Group> overviewWaiting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvolinMainComponent)
};
