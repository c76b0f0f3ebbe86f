#pragma once

#include "support/WorkspaceTestBench.h"
#include "ui/browser/FileBrowserGroupComponent.h"
#include "ui/browser/FileBrowserTrackComponent.h"
#include "ui/browser/TarvolinTableGroupCustomComponent.h"
#include "ui/browser/TarvolinTableTrackCustomComponent.h"

#include <ostream>
#include <vector>

namespace juce
{
    inline void PrintTo (const StringArray& texts, std::ostream* os)   { *os << "{ " << texts.joinIntoString (", ") << " }"; }
}

/**
    The file browser as the main component holds it: both tables side by side
    in one parent, over a real workspace with scripted prompts, refreshed after
    every change broadcast of the workspace; a command manager that records
    the commands the tables invoke; and group storage files whose tracks name
    generated WAV files.

    Make resources (a SolidColourResources or PictureResources) before the
    bench when the pictures matter: the tables load them when they are made.

    One bench per test, on the message thread.
*/
class BrowserTestBench : private juce::ChangeListener
{
public:
    BrowserTestBench();
    ~BrowserTestBench() override;

    /** One track of a kit: a WAV file written into the bench's "sources"
        folder (one file serves both tracks of a stereo source) and its record
        in the storage file. */
    struct KitTrack
    {
        juce::String fileName;          // "Kick In.wav"
        int numSourceChannels = 1;
        int sourceChannel = 1;
        DrumType type = DrumType::other;
        bool processed = false;
        KnobValues setA {}, setB {};
        bool useSetB = false;
        bool removed = false;
    };

    /** Writes the kit's sources and its storage file; returns the file. */
    juce::File writeKit (const juce::String& fileName, const std::vector<KitTrack>& tracks, bool analysed = false,
                         const juce::String& groupName = "Kit");

    /** Writes and opens a kit; the group becomes current. nullptr when it
        did not open (the test fails). */
    Group* openKit (const juce::String& fileName, const std::vector<KitTrack>& tracks, bool analysed = false,
                    const juce::String& groupName = "Kit");

    /** Delivers every pending broadcast (the tables refresh as in the program). */
    void settle();

    TarvolinTableGroupCustomComponent* groupRow (int row);
    TarvolinTableTrackCustomComponent* trackRow (int row);

    /** A mouse event on the component, as the framework would send it. */
    static juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods,
                                        juce::Point<float> position = { 20.0f, 20.0f }, int numClicks = 1);

    /** A plain left click (press and release) on a row. */
    static void click (juce::Component& row, juce::ModifierKeys extraMods = {});
    static void rightClick (juce::Component& row);

    /** The selected rows of a table, ascending. */
    static std::vector<int> selectedRows (const FileBrowserGroupComponent& table);

    /** The titles of the menu items the prompts showed last, with (+) for
        an enabled item and (-) for a disabled one; separators as "-". */
    juce::StringArray lastMenu() const;

    /** What the command manager was asked to invoke, in order. */
    const std::vector<int>& getInvokedCommands() const noexcept      { return target.invoked; }

    juce::File getSourcesFolder() const;

    WorkspaceTestBench bench;
    TarvolinWorkspace& workspace;
    juce::ApplicationCommandManager commands;

    juce::Component window;
    std::unique_ptr<FileBrowserGroupComponent> groupsTable;
    std::unique_ptr<FileBrowserTrackComponent> tracksTable;

private:
    struct RecordingTarget : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override         { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override        { ids.addArray ({ 16, 17 }); }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo (id == 16 ? "New Group" : "Open Group(s)", {}, "File", 0);
        }
        bool perform (const InvocationInfo& info) override                      { invoked.push_back (info.commandID); return true; }

        std::vector<int> invoked;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    RecordingTarget target;
    int nextTag = 0;
};
