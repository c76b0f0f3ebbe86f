/*
 * Builds and tears down the main component. The member initialisers run in declaration order and
 * make the prompts, the pool, the knobs, the images, the viewer, the workspace and the tables. The
 * constructor body then registers the commands, applies the skin, wires the controls, attaches the
 * player, starts the timer, opens the audio device and, on a first start, runs the settings
 * command at once. The destructor cuts the audio thread off from the transport, drains the pool
 * and closes the device before the members, the workspace among them, are destroyed.
 */
#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"
#include "engine/files/ResourceFiles.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/settings/TarvolinTabbedComponent.h"

namespace
{
    // Used by removeAllJobs in the destructor; the loop there keeps waiting past this time until
    // the pool holds no jobs.
    constexpr int poolStopTimeoutMs = 5000;

    /** The knobs' value ranges: focus drops up to five layers, fine mixes back
        up to all of the residual. */
    constexpr double focusMaximum = 5.0, fineMaximum = 1.0;
    // The level slider goes up to 1.4, and it starts at 1.0 and shift-click resets it to 1.0.
    constexpr double levelMaximum = 1.4, levelDefault = 1.0;
    // stepZoom moves by a tenth of this range, so one step is 0.09.
    constexpr float zoomMaximum = 0.9f;

    juce::File resource (const char* relativePath)
    {
        return getResourceFile (relativePath);
    }

    // ImageCache keeps decoded images by file, so a zoom button that names one file for all three
    // states decodes it once.
    juce::Image loadImage (const char* relativePath)
    {
        return juce::ImageCache::getFromFile (getResourceFile (relativePath));
    }

    // Returns null when the caller gave prompts, so a DesktopUserPrompts is owned only when made
    // here. ownPrompts is declared before prompts, so the reference binds to an object that is
    // already built.
    std::unique_ptr<UserPrompts> makeOwnPrompts (UserPrompts* given)
    {
        if (given != nullptr)
            return {};

        return std::make_unique<DesktopUserPrompts>();
    }
}

//==============================================================================
TarvolinMainComponent::TarvolinMainComponent (UserPrompts* givenPrompts)
    : ownPrompts (makeOwnPrompts (givenPrompts)),
      prompts (givenPrompts != nullptr ? *givenPrompts : *ownPrompts),
      threadPool (juce::SystemStats::getNumCpus(), 0, juce::Thread::Priority::background),
      focusKnob (39.0f, &focusReadOut, true),
      levelSlider (0.0f, nullptr, false),
      zoomSlider (0.0f, nullptr, false),
      fineKnob (23.0f, &fineReadOut, false),
      logoImage (resource ("./Resources/ov/ostrevane.png")),
      focusImage (resource ("./Resources/mainKnob/focus.png")),
      focusDisabledImage (resource ("./Resources/mainKnob/focus disabled.png")),
      fineImage (resource ("./Resources/fineKnob/fine.png")),
      fineDisabledImage (resource ("./Resources/fineKnob/fine disabled.png")),
      browserHeader (resource ("./Resources/fileBrowser/fileBrowserHeader.png")),
      waveViewer (transport, zoomSlider, juce::Colour (0xffdae8ec), juce::Colour (0x00000000), juce::Colour (0xff4fc6f1)),
      workspace (prompts, transport, threadPool,
                 TarvolinWorkspace::Controls { &focusKnob, &fineKnob, &bypassButton, &abButton, &zoomSlider, &waveViewer }),
      tracksTable (workspace, commandManager),
      groupsTable (workspace, commandManager)
{
    // Runs first in the body: the settings command invoked at the end must already be registered.
    registerCommandsAndKeys();
    // From here workspace changes reach changeListenerCallback; the destructor removes this
    // listener again.
    workspace.addChangeListener (this);

    // The thread pool runs at the lowest priority from its construction.
    setWantsKeyboardFocus (true);

    // Every child and every dialog opened later draws with the program's
    // skin; the window keeps its menu look.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    backgroundImageFile = resource ("./Resources/bg.png");
    setOpaque (true);

    setUpKnobsAndSliders();
    setUpButtons();

    // Once it is an audio callback, the player pulls from the transport on the device thread; the
    // destructor detaches these in reverse order.
    player.setSource (&transport);
    deviceManager.addAudioCallback (&player);

    addAndMakeVisible (waveViewer);
    setUpImageButton (selectFilesButton, "./Resources/selectFiles/selectFilesNormal.png",
                      "./Resources/selectFiles/selectFilesHover.png", "./Resources/selectFiles/selectFilesActive.png");

    // The browser shows only while a group is open.
    addAndMakeVisible (browserHeader);
    browserHeader.setVisible (false);

    // The casts give the initializer list one element type; both tables start hidden, like the
    // header.
    for (auto* table : { static_cast<juce::Component*> (&groupsTable), static_cast<juce::Component*> (&tracksTable) })
    {
        addAndMakeVisible (table);
        table->setVisible (false);
    }

    groupsTable.refreshTable();
    tracksTable.refreshTable();

    // Sets 1280 by 760, which calls resized to lay out every child added so far.
    setSize (width, height);

    tooltipWindow = std::make_unique<TarvolinTooltipWindow> (this);
    tooltipWindow->setOpaque (false);

    // Added hidden and after all the other children, so when shown it lies above them and takes
    // their clicks.
    addChildComponent (overlay);

    // Every 33 ms, about 30 times a second.
    startTimer (timerIntervalMs);

    // Done after the controls, tables and timer exist, because a failure asks through prompts.
    openAudioDevice();

    // false performs the command synchronously, inside the constructor, after the device is open.
    if (workspace.isFirstTime())
        commandManager.invokeDirectly (TarvolinCommands::settings, false);
}

TarvolinMainComponent::~TarvolinMainComponent()
{
    // Stopped first so timerCallback cannot run while the steps below detach what it reads.
    stopTimer();

    // Whether or not a group is open: the audio thread lets go of the
    // transport before anything it reads goes.
    transport.stop();
    transport.setSource (nullptr);
    player.setSource (nullptr);
    deviceManager.removeAudioCallback (&player);

    // true interrupts running jobs, but the wait is capped at 5000 ms, so the loop below sleeps 10
    // ms at a time until the last job has gone.
    threadPool.removeAllJobs (true, poolStopTimeoutMs);

    while (threadPool.getNumJobs() > 0)
        juce::Thread::sleep (10);

    // Closed only after the callback is removed and no job is left.
    deviceManager.closeAudioDevice();

    workspace.removeChangeListener (this);
    tooltipWindow.reset();

    // The menu-bar base outlives the command manager it watches.
    setApplicationCommandManagerToWatch (nullptr);
    // The key mappings belong to commandManager, a member destroyed after this body, so they are
    // unhooked while both still exist.
    removeKeyListener (commandManager.getKeyMappings());

    setLookAndFeel (nullptr);

    // lookAndFeel is a member destroyed after this body, so the global default must not keep
    // pointing at it; a default set elsewhere is left alone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void TarvolinMainComponent::registerCommandsAndKeys()
{
    // This target learns every command it lists, each with its description and default key.
    commandManager.registerAllCommandsForTarget (this);

    auto* keyMappings = commandManager.getKeyMappings();

    // The descriptions give these commands no key, so these are added on top of the registered
    // defaults.
    for (const auto& added : TarvolinCommands::getAddedKeys())
        keyMappings->addKeyPress (added.id, added.key);

    // Key presses on this component reach the mappings, which invoke the commands;
    // setWantsKeyboardFocus in the constructor lets it receive them.
    addKeyListener (keyMappings);
    setApplicationCommandManagerToWatch (&commandManager);
    // Commands invoked with no focused target start at this component.
    commandManager.setFirstCommandTarget (this);
}

void TarvolinMainComponent::setUpKnobsAndSliders()
{
    // Shared by focus and fine: both turn by vertical drag, have no text box because the read-outs
    // show the value, and start disabled until a processed track is selected.
    const auto setUpKnob = [this] (TarvolinKnobComponent& knob, double maximum)
    {
        addAndMakeVisible (knob);
        knob.setRange (0.0, maximum);
        knob.setKnobMode (true);
        knob.setRotaryVerticalDrag();
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.addListener (this);
        // A shift-click turns the knob to its minimum.
        knob.setResetValue (0.0f);
        knob.setEnabled (false);
    };

    setUpKnob (focusKnob, focusMaximum);

    addAndMakeVisible (levelSlider);
    levelSlider.setRange (0.0, levelMaximum);
    // The async notification arrives later from the message loop, after addListener below, so this
    // component also hears the starting level of 1.0.
    levelSlider.setValue (levelDefault, juce::sendNotificationAsync);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    levelSlider.addListener (this);
    levelSlider.setResetValue ((float) levelDefault);
    levelSlider.enableFill();

    setUpKnob (fineKnob, fineMaximum);

    for (auto* image : { &focusImage, &fineImage, &focusDisabledImage, &fineDisabledImage })
        addAndMakeVisible (image);

    addAndMakeVisible (focusReadOut);
    addAndMakeVisible (fineReadOut);
    // Each read-out listens to its knob to show the value, and this component listens to the
    // read-outs, so a typed number comes back through labelTextChanged to turn the knob.
    focusKnob.addListener (&focusReadOut);
    fineKnob.addListener (&fineReadOut);
    focusReadOut.addListener (this);
    fineReadOut.addListener (this);
}

void TarvolinMainComponent::setUpImageButton (juce::ImageButton& button, const char* normal, const char* over,
                                              const char* down)
{
    addAndMakeVisible (button);
    // The images scale with the button and keep their proportions; the transparent overlay colours
    // leave them untinted.
    button.setImages (false, true, true,
                      loadImage (normal), 1.0f, juce::Colours::transparentBlack,
                      loadImage (over), 1.0f, juce::Colours::transparentBlack,
                      loadImage (down), 1.0f, juce::Colours::transparentBlack,
                      0.0f);
    // Every image button reports its clicks to buttonClicked.
    button.addListener (this);
}

void TarvolinMainComponent::setUpButtons()
{
    setUpImageButton (bypassButton, "./Resources/bypass/bypass.png", "./Resources/bypass/bypass over.png",
                      "./Resources/bypass/bypass on.png");
    // Like the knobs, bypass stays disabled until a processed track is selected.
    bypassButton.setEnabled (false);

    addAndMakeVisible (meter);

    setUpImageButton (previousButton, "./Resources/previousButton/previous.png",
                      "./Resources/previousButton/previous over.png", "./Resources/previousButton/previous down.png");
    setUpImageButton (nextButton, "./Resources/nextButton/next.png", "./Resources/nextButton/next over.png",
                      "./Resources/nextButton/next down.png");
    setUpImageButton (playButton, "./Resources/playButton/play.png", "./Resources/playButton/play over.png",
                      "./Resources/playButton/play down.png");
    setUpImageButton (processButton, "./Resources/processButton/process.png",
                      "./Resources/processButton/process over.png", "./Resources/processButton/process on.png");
    setUpImageButton (exportButton, "./Resources/exportButton/export.png", "./Resources/exportButton/export over.png",
                      "./Resources/exportButton/export on.png");
    // The same image for normal, hover and pressed, so the zoom buttons never change their look.
    setUpImageButton (zoomInButton, "./Resources/slider/slider plus.png", "./Resources/slider/slider plus.png",
                      "./Resources/slider/slider plus.png");
    setUpImageButton (zoomOutButton, "./Resources/slider/slider minus.png", "./Resources/slider/slider minus.png",
                      "./Resources/slider/slider minus.png");

    addAndMakeVisible (zoomSlider);
    zoomSlider.setRange (0.0, (double) zoomMaximum);
    // The async notification reaches the waveform viewer, added as a listener below, once the
    // message loop runs.
    zoomSlider.setValue (0.0, juce::sendNotificationAsync);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    zoomSlider.addListener (&waveViewer);
    zoomSlider.makeVerticalSlider();

    // The clip light goes off only when clicked while lit.
    setUpImageButton (clipButton, "./Resources/clip/clipOff.png", "./Resources/clip/clipOff.png",
                      "./Resources/clip/clipOn.png");
    clipButton.setClickingTogglesState (false);

    addAndMakeVisible (abButton);
    abButton.addListener (this);
    // dontSendNotification keeps buttonClicked from running during construction.
    abButton.setToggleState (false, juce::dontSendNotification);

    addAndMakeVisible (logoImage);
    setUpImageButton (siteButton, "./Resources/ov/ovSiteButtonNormal.png", "./Resources/ov/ovSiteButtonHover.png",
                      "./Resources/ov/ovSiteButtonClicked.png");
    setUpImageButton (storeButton, "./Resources/ov/ovStoreButtonNormal.png", "./Resources/ov/ovStoreButtonHover.png",
                      "./Resources/ov/ovStoreButtonClicked.png");
    setUpImageButton (helpButton, "./Resources/ov/ovHelpButtonNormal.png", "./Resources/ov/ovHelpButtonHover.png",
                      "./Resources/ov/ovHelpButtonClicked.png");

    // The top-bar buttons act on each click and keep no on state.
    for (auto* button : { &siteButton, &storeButton, &helpButton })
        button->setClickingTogglesState (false);

    for (auto* button : { &aboutButtonLeft, &aboutButtonRight })
    {
        addAndMakeVisible (button);
        button->addListener (this);
        button->setClickingTogglesState (false);
    }

    // The invisible about button on the right covers the shop and help icons
    // of the top bar: those stay in front, so a click on them reaches them.
    for (auto* button : { &siteButton, &storeButton, &helpButton })
        button->toFront (false);
}

// Any failure asks the user through prompts with a single OK answer that Return also presses. The
// construction then goes on without sound.
void TarvolinMainComponent::openAudioDevice()
{
    // Never shown: its Audio Setup page opens the stored device, or the
    // default one when there is none or it fails.
    TarvolinTabbedComponent settingsPages (deviceManager, workspace.getPropertiesFile(), prompts,
                                           workspace.getUserFolder());

    // No device at all is no error to the framework, but nothing would sound.
    if (! settingsPages.restoreAudioDevice() || deviceManager.getCurrentAudioDevice() == nullptr)
        prompts.ask ({ "Audio Device error", "Please open the audio settings and select an audio interface.",
                       { { "OK", 0, UserPrompts::Key::returnKey } }, {} });
}

//==============================================================================
juce::Component* TarvolinMainComponent::findChildByMemberName (const juce::String& memberName)
{
    // Built on each call and searched in order; a name not listed, such as "tooltipWindow" or
    // "lookAndFeel", gives nullptr.
    const std::pair<const char*, juce::Component*> children[]
    {
        { "waveViewer", &waveViewer }, { "focusKnob", &focusKnob }, { "focusImage", &focusImage },
        { "focusReadOut", &focusReadOut }, { "fineReadOut", &fineReadOut }, { "focusDisabledImage", &focusDisabledImage },
        { "levelSlider", &levelSlider }, { "zoomSlider", &zoomSlider }, { "fineKnob", &fineKnob },
        { "fineImage", &fineImage }, { "fineDisabledImage", &fineDisabledImage }, { "meter", &meter },
        { "bypassButton", &bypassButton }, { "previousButton", &previousButton }, { "nextButton", &nextButton },
        { "playButton", &playButton }, { "processButton", &processButton }, { "exportButton", &exportButton },
        { "zoomInButton", &zoomInButton }, { "zoomOutButton", &zoomOutButton }, { "clipButton", &clipButton },
        { "abButton", &abButton }, { "aboutButtonLeft", &aboutButtonLeft }, { "aboutButtonRight", &aboutButtonRight },
        { "selectFilesButton", &selectFilesButton }, { "browserHeader", &browserHeader },
        { "groupsTable", &groupsTable }, { "tracksTable", &tracksTable },
        { "storeButton", &storeButton }, { "helpButton", &helpButton }, { "siteButton", &siteButton },
        { "logoImage", &logoImage }, { "overlay", &overlay }
    };

    for (const auto& [name, child] : children)
        if (memberName == name)
            return child;

    return nullptr;
}
