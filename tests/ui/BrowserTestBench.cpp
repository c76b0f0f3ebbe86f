/*
 * Puts both browser tables over a workspace from WorkspaceTestBench into one 420 by 371 parent,
 * the track table starting at x 135, with a command target that records invocations instead of
 * acting on them. Each workspace change broadcast refreshes both tables, and settle pumps the
 * message loop so those broadcasts arrive before a test looks. writeKit generates WAV sources and
 * a group storage file naming them, and openKit opens that file through the workspace and then
 * settles. The click helpers feed synthetic mouse events straight to row components, and lastMenu
 * reads back what the scripted prompts were last asked to show.
 */
#include "BrowserTestBench.h"
#include "support/StorageTestFiles.h"
#include "support/TestAudioFiles.h"
#include "support/TestMouseEvents.h"

#include <gtest/gtest.h>

BrowserTestBench::BrowserTestBench()
    : workspace (bench.makeWorkspace())
{
    // Registering the target and making it the first one sends every command the tables invoke
    // into the recording list instead of to the program's handlers.
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);

    groupsTable = std::make_unique<FileBrowserGroupComponent> (workspace, commands);
    tracksTable = std::make_unique<FileBrowserTrackComponent> (workspace, commands);

    window.setSize (420, 371);
    window.addAndMakeVisible (*groupsTable);
    window.addAndMakeVisible (*tracksTable);
    groupsTable->setTopLeftPosition (0, 0);
    tracksTable->setTopLeftPosition (135, 0);

    // The listener is added before the first refresh, so any later workspace change reaches the
    // tables through changeListenerCallback.
    workspace.addChangeListener (this);
    groupsTable->refreshTable();
    tracksTable->refreshTable();
}

BrowserTestBench::~BrowserTestBench()
{
    // The listener goes first so no broadcast refreshes a table during teardown; the first target
    // is cleared because the recording target, declared later, is destroyed before the command
    // manager.
    workspace.removeChangeListener (this);
    commands.setFirstCommandTarget (nullptr);

    // The tables go before the workspace, as in the main component.
    tracksTable.reset();
    groupsTable.reset();
}

void BrowserTestBench::changeListenerCallback (juce::ChangeBroadcaster*)
{
    groupsTable->refreshTable();
    tracksTable->refreshTable();
}

void BrowserTestBench::settle()
{
    // Group broadcasts become workspace broadcasts on the way.
    for (int i = 0; i < 3; ++i)
    {
        // Three rounds let a broadcast raised while another is delivered still reach the tables
        // before settle returns.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        workspace.dispatchPendingMessages();
    }
}

juce::File BrowserTestBench::getSourcesFolder() const
{
    return bench.temp.getChildFile ("sources");
}

juce::File BrowserTestBench::writeKit (const juce::String& fileName, const std::vector<KitTrack>& kit, bool analysed,
                                       const juce::String& groupName)
{
    const auto sources = getSourcesFolder();
    sources.createDirectory();

    std::vector<std::unique_ptr<Track>> tracks;
    std::vector<Track*> pointers;
    std::vector<int> order;

    for (const auto& kitTrack : kit)
    {
        const auto source = sources.getChildFile (kitTrack.fileName);

        // An existing file is kept, so the two tracks of one stereo source share a single WAV.
        if (! source.existsAsFile())
        {
            TestAudioFiles::Recipe recipe;
            recipe.numChannels = kitTrack.numSourceChannels;
            // 4000 samples, the same length given to the track record below.
            recipe.length = 4000;
            EXPECT_TRUE (TestAudioFiles::write (source, recipe)) << kitTrack.fileName;
        }

        // The tag cycles 0 to 9 across every kit this bench writes, not per kit.
        auto track = StorageTestFiles::makeTrack (source.getFullPathName(), 4000, kitTrack.processed, nextTag++ % 10);
        auto& record = track->getRecord();
        record.numSourceChannels = (std::uint32_t) kitTrack.numSourceChannels;
        record.sourceChannel = (std::uint32_t) kitTrack.sourceChannel;
        record.drumType = (std::uint32_t) kitTrack.type;
        record.focusA = kitTrack.setA.focus;
        record.fineA = kitTrack.setA.fine;
        record.bypassA = kitTrack.setA.bypass ? 1 : 0;
        record.focusB = kitTrack.setB.focus;
        record.fineB = kitTrack.setB.fine;
        record.bypassB = kitTrack.setB.bypass ? 1.0f : 0.0f;
        record.abSelector = kitTrack.useSetB ? 1.0f : 0.0f;
        record.removed = kitTrack.removed ? 1 : 0;

        // Order positions follow the kit's list, so entry i is written at position i.
        order.push_back ((int) tracks.size());
        pointers.push_back (track.get());
        tracks.push_back (std::move (track));
    }

    const auto folder = bench.temp.getChildFile ("groups");
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    EXPECT_TRUE (StorageTestFiles::writeGroupFile (file, pointers, groupName, order, analysed)) << fileName;
    return file;
}

Group* BrowserTestBench::openKit (const juce::String& fileName, const std::vector<KitTrack>& tracks, bool analysed,
                                  const juce::String& groupName)
{
    // On failure the test is marked failed but still settles, and nullptr is returned.
    auto* group = workspace.openGroup (writeKit (fileName, tracks, analysed, groupName).getFullPathName());

    if (group == nullptr)
        ADD_FAILURE() << fileName << " did not open";

    settle();
    return group;
}

//==============================================================================
TarvolinTableGroupCustomComponent* BrowserTestBench::groupRow (int row)
{
    // Column 1 holds the row's custom component; the cast gives nullptr when the table has no such
    // component for that row.
    return dynamic_cast<TarvolinTableGroupCustomComponent*> (groupsTable->getTable().getCellComponent (1, row));
}

TarvolinTableTrackCustomComponent* BrowserTestBench::trackRow (int row)
{
    return dynamic_cast<TarvolinTableTrackCustomComponent*> (tracksTable->getTable().getCellComponent (1, row));
}

juce::MouseEvent BrowserTestBench::mouseEvent (juce::Component& component, juce::ModifierKeys mods,
                                               juce::Point<float> position, int numClicks)
{
    return TestMouseEvents::make (component, position, mods, numClicks, position);
}

void BrowserTestBench::click (juce::Component& row, juce::ModifierKeys extraMods)
{
    const auto mods = extraMods.withFlags (juce::ModifierKeys::leftButtonModifier);
    // mouseDown may destroy the row, for example through a table refresh; the safe pointer then
    // skips the release.
    const juce::Component::SafePointer<juce::Component> safeRow (&row);

    row.mouseDown (mouseEvent (row, mods));

    if (safeRow != nullptr)
        row.mouseUp (mouseEvent (row, mods));
}

void BrowserTestBench::rightClick (juce::Component& row)
{
    // Only a press is sent, carrying the right button flag and no other modifiers.
    row.mouseDown (mouseEvent (row, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
}

std::vector<int> BrowserTestBench::selectedRows (const FileBrowserGroupComponent& table)
{
    std::vector<int> rows;
    const auto selected = table.getSelectedRows();

    for (int i = 0; i < selected.size(); ++i)
        rows.push_back (selected[i]);

    return rows;
}

juce::StringArray BrowserTestBench::lastMenu() const
{
    juce::StringArray texts;
    const auto& menus = bench.prompts.getMenus();

    // Empty when the prompts have shown no menu; otherwise only the latest menu is read.
    if (menus.empty())
        return texts;

    // An enabled "Close" becomes "Close (+)", a disabled item gets " (-)", and a separator is "-"
    // whatever its text.
    for (const auto& item : menus.back())
        texts.add (item.separator ? juce::String ("-") : item.text + (item.enabled ? " (+)" : " (-)"));

    return texts;
}
