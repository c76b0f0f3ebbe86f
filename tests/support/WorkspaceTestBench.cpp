/*
 * Builds and tears down what a workspace test needs. The constructor resets process-wide state and
 * connects one counting listener to every control. makeWorkspace passes the controls, prompts,
 * transport, thread pool and user folder to a new TarvolinWorkspace and registers the broadcast
 * counter. The helpers write group storage files and settings files into the temporary folder, or
 * read them back. The destructor destroys the workspace first and then resets the shared state
 * again, so the next test starts empty.
 */
#include "WorkspaceTestBench.h"
#include "StorageTestFiles.h"
#include "engine/files/TarvolinProblemReport.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <gtest/gtest.h>

WorkspaceTestBench::WorkspaceTestBench()
    : userFolder (temp.getChildFile ("user"))
{
    // The reset also runs at construction, so state left by earlier code in the same process does
    // not reach this test.
    resetProcessWideState();

    focusKnob.setRange (0.0, 5.0);
    fineKnob.setRange (0.0, 1.0);

    // Every slider and button reports to the same listener, so controlListener.calls counts a
    // listener call from any of them.
    for (auto* slider : { &focusKnob, &fineKnob, &zoomSlider })
        slider->addListener (&controlListener);

    for (auto* button : { &bypassButton, &abButton })
        button->addListener (&controlListener);
}

WorkspaceTestBench::~WorkspaceTestBench()
{
    // The workspace is destroyed before the shared state is reset.
    destroyWorkspace();
    resetProcessWideState();
}

void WorkspaceTestBench::resetProcessWideState()
{
    using Field = TarvolinSettings::Field;
    auto& settings = TarvolinSettings::getInstance();

    // Each folder field gets an empty path and is also marked as unset.
    for (auto field : { Field::tempFileLocation, Field::exportPath })
    {
        settings.setPath (field, {});
        settings.setUnset (field, true);
    }

    auto& abbreviations = TarvolinTrackAbbreviations::getInstance();
    abbreviations.getTable().clear();

    for (auto type : { DrumType::kick, DrumType::snare, DrumType::hiHat, DrumType::highTom,
                       DrumType::lowTom, DrumType::floorTom, DrumType::overhead, DrumType::other })
        abbreviations.setKeywordList (type, {});

    TarvolinProblemReport::clear();
}

TarvolinWorkspace& WorkspaceTestBench::makeWorkspace()
{
    // The previous workspace is destroyed before the new one is built, so two workspaces never
    // exist at the same time.
    destroyWorkspace();

    TarvolinWorkspace::Controls controls;
    controls.focusKnob = &focusKnob;
    controls.fineKnob = &fineKnob;
    controls.bypassButton = &bypassButton;
    controls.abButton = &abButton;
    controls.zoomSlider = &zoomSlider;
    // The viewer is a ChangeCounter, so a test can count what the workspace sends to the waveform
    // viewer.
    controls.waveViewer = &viewer;

    workspace = std::make_unique<TarvolinWorkspace> (prompts, transport, pool, controls, userFolder);
    // broadcasts counts a change only after it has been delivered; see takeBroadcast.
    workspace->addChangeListener (&broadcasts);
    return *workspace;
}

void WorkspaceTestBench::destroyWorkspace()
{
    workspace.reset();
}

bool WorkspaceTestBench::takeBroadcast()
{
    // Only deliveries made by this call are counted, because the count is taken before and after.
    // makeWorkspace must have been called first, or workspace is null.
    const auto before = broadcasts.count;
    workspace->dispatchPendingMessages();
    return broadcasts.count > before;
}

juce::File WorkspaceTestBench::writeGroupFile (const juce::String& fileName, const std::vector<TrackRecipe>& recipes,
                                               std::vector<int> displayOrder, const juce::String& groupName)
{
    const auto folder = temp.getChildFile ("groups");
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();

    std::vector<std::unique_ptr<Track>> tracks;
    std::vector<Track*> pointers;

    for (const auto& recipe : recipes)
    {
        // Tags cycle from 0 to 9, so the twelfth track (index 11) gets tag 1.
        const int tag = (int) tracks.size() % 10;
        // A recipe named "kick" gives the path "/takes/kick.wav".
        auto track = StorageTestFiles::makeTrack ("/takes/" + recipe.name + ".wav", recipe.length, recipe.processed, tag);
        track->getRecord().drumType = static_cast<std::uint32_t> (recipe.type);
        pointers.push_back (track.get());
        tracks.push_back (std::move (track));
    }

    // An empty display order means list order; three recipes give {0, 1, 2}.
    if (displayOrder.empty())
        for (int i = 0; i < (int) recipes.size(); ++i)
            displayOrder.push_back (i);

    // EXPECT rather than ASSERT is used so the test goes on and still gets the file; a failure
    // message names the file.
    EXPECT_TRUE (StorageTestFiles::writeGroupFile (file, pointers, groupName, displayOrder, false)) << fileName;
    return file;
}

void WorkspaceTestBench::writeSettings (std::initializer_list<std::pair<const char*, const char*>> values) const
{
    userFolder.createDirectory();

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Opening the file loads any keys it already holds, and the given values are then set on top
    // of them.
    juce::PropertiesFile settings (userFolder.getChildFile (TarvolinWorkspace::settingsFileName), options);

    for (const auto& [key, value] : values)
        settings.setValue (key, juce::String (value));

    // saveIfNeeded writes only when a value has changed. With an empty list it writes no file and
    // still returns true.
    EXPECT_TRUE (settings.saveIfNeeded());
}

juce::StringPairArray WorkspaceTestBench::readSettings() const
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // doNotSave ensures that reading the settings never writes the file back.
    options.doNotSave = true;
    return juce::PropertiesFile (userFolder.getChildFile (TarvolinWorkspace::settingsFileName), options).getAllProperties();
}

juce::Array<juce::File> WorkspaceTestBench::getWorkingFiles() const
{
    auto files = userFolder.findChildFiles (juce::File::findFilesAndDirectories, false);
    // Only the direct children of the user folder are listed, and the settings file is left out of
    // the result.
    files.removeIf ([] (const juce::File& file) { return file.getFileName() == TarvolinWorkspace::settingsFileName; });
    return files;
}
