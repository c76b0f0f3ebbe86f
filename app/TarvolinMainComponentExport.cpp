// The export commands: Export Track, Export Group and Export All Groups,
// each with its refusals, its target folder and the overwrite question.

#include "app/TarvolinMainComponent.h"

#include "ui/browser/BrowserNames.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/ExportTrackThread.h"
#include "workspace/TarvolinSettings.h"

namespace
{
    using Key = UserPrompts::Key;

    constexpr const char* noGroups = "There are no groups to export.";
    constexpr const char* groupNotAnalysed = "The group is not analyzed.";

    bool outputExists (const ExportTrackThread& job)    { return job.outputFileExists(); }
    bool outputExists (const ExportGroupThread& job)    { return job.anyOutputFileExists(); }
    void deleteOutput (ExportTrackThread& job)          { job.deleteOutputFile(); }
    void deleteOutput (ExportGroupThread& job)          { job.deleteOutputFiles(); }

    /** Asks before an earlier export is replaced, runs the job, and removes
        what a cancelled run wrote. A run that could not write everything is
        shown with the job's own words. False when the user chose not to
        replace the earlier export, so nothing ran. */
    template <typename ExportJob>
    bool runExport (UserPrompts& prompts, ExportJob& job)
    {
        if (outputExists (job))
        {
            const auto answer = prompts.ask ({ "Warning", "Do you want to overwrite previously exported files?",
                                               { { "Overwrite", 1, Key::returnKey }, { "Cancel", 0, Key::escapeKey } },
                                               {} });

            if (answer.result != 1)
                return false;
        }

        const auto outcome = prompts.runJob (job);

        if (outcome == JobOutcome::cancelled)
            deleteOutput (job);
        else if (job.hasFailed())
            prompts.warn (job.getFailureMessage(), "OK");

        return true;
    }
}

juce::File TarvolinMainComponent::chooseExportFolder (const juce::File& defaultFolder, const juce::String& title,
                                                      const juce::File& startFolder, const juce::String& patterns)
{
    // With a fixed target in the settings nothing is asked.
    if (! TarvolinSettings::getInstance().isUnset (TarvolinSettings::Field::exportPath))
        return defaultFolder;

    UserPrompts::FileChoice choice;
    choice.mode = UserPrompts::FileChoice::Mode::openFolders;
    choice.title = title;
    choice.initialLocation = startFolder;
    choice.patterns = patterns;

    const auto chosen = prompts.chooseFiles (choice);
    return chosen.isEmpty() ? juce::File() : chosen.getFirst();
}

//==============================================================================
void TarvolinMainComponent::handleExportTrack()
{
    auto* current = workspace.getCurrentGroup();
    const auto trackIndex = workspace.getSelectedTrackIndex();

    if (current == nullptr)
    {
        prompts.warn (noGroups, "OK");
        return;
    }

    const auto* selectedTrack = workspace.getSelectedTrack();

    if (! current->isAnalysed() || ! current->isTrackProcessed (trackIndex))
    {
        if (selectedTrack == nullptr)
            prompts.warn ("There are no tracks to export.", "OK");
        else
            prompts.warn (current->isAnalysed() ? "The selected track is not analyzed." : "The selected group is not analyzed.",
                          "OK");
        return;
    }

    const juce::WeakReference<Group> group (current);
    const auto storedFolder = workspace.getPropertiesFile().getValue (TarvolinWorkspace::lastExportFolderKey);
    const auto start = storedFolder.isNotEmpty() ? workspace.getLastExportFolder() : workspace.getDefaultExportFolder();

    const auto trackFileName = selectedTrack != nullptr ? BrowserNames::getLastPathComponent (selectedTrack->getPath())
                                                        : juce::String();
    const auto folder = chooseExportFolder (workspace.getDefaultExportFolder(),
                                            "Choose a file to export your audio - " + trackFileName, start, "*.wav");

    // The chooser ran the message loop: the group may have gone meanwhile.
    if (folder == juce::File() || group == nullptr)
        return;

    ExportTrackThread job (folder.getFullPathName(), group.get(), trackIndex);
    const bool replacesEarlierExport = job.outputFileExists();
    const bool ran = runExport (prompts, job);

    // Declining to overwrite keeps the folder for the next export; an
    // overwrite does not.
    if (! (ran && replacesEarlierExport))
        workspace.setLastExportFolder (folder);
}

void TarvolinMainComponent::handleExportGroup()
{
    auto* current = workspace.getCurrentGroup();

    if (current == nullptr || ! current->isAnalysed())
    {
        prompts.warn (current == nullptr ? noGroups : groupNotAnalysed, "OK");
        return;
    }

    const juce::WeakReference<Group> group (current);
    const auto defaultFolder = workspace.getDefaultExportFolder();
    const auto folder = chooseExportFolder (defaultFolder, "Choose a folder to export your audio - " + current->getName(),
                                            defaultFolder, "*.wav;*.aiff");

    if (folder == juce::File() || group == nullptr)
        return;

    ExportGroupThread job (folder.getFullPathName(), group.get());
    runExport (prompts, job);
}

void TarvolinMainComponent::handleExportAllGroups()
{
    // The count is read again after every group: a modal window lets the
    // user close groups meanwhile.
    for (int i = 0; i < workspace.getNumGroups(); ++i)
    {
        auto* each = workspace.getGroup (i);

        if (each == nullptr || ! each->isAnalysed())
        {
            prompts.warn (each == nullptr ? noGroups : groupNotAnalysed, "OK");
            continue;
        }

        const juce::WeakReference<Group> group (each);

        // Without a chooser every group goes into the current group's folder;
        // the overwrite question stands between tracks that share a name.
        const auto folder = chooseExportFolder (workspace.getDefaultExportFolder(), "Choose a folder to export your audio...",
                                                workspace.getGroupSourceFolder (i), "*.wav;*.aiff");

        if (folder == juce::File() || group == nullptr)
            return;

        ExportGroupThread job (folder.getFullPathName(), group.get());
        runExport (prompts, job);
    }
}
