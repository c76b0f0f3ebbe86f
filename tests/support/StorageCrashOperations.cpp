/*
 * Implements named storage operations for the crash tests, a fixture folder for them to work on,
 * and fingerprints of the files they touch. makeFixture writes the groups, sources and earlier
 * exports. run then picks the operation by name. Imports, import from a group and the save with a
 * removed track go through a workspace built by WorkspaceTestBench. The other operations open the
 * group directly and run one job synchronously with run({}). Each path does its set-up first and
 * calls beforeChange only after it, so anything a crash interrupts is the change itself.
 * getChangedFiles says which files to fingerprint, and fingerprint sums up their contents.
 */
#include "StorageCrashOperations.h"
#include "StorageTestFiles.h"
#include "TestAudioFiles.h"
#include "WorkspaceTestBench.h"

#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/GroupVRKWriter.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/SaveTrackThread.h"

#include <map>

namespace StorageCrashOperations
{
namespace
{
    // getNames lists these eight names followed by the keys of imports; a name matching none of
    // them makes run return false.
    const juce::String saveInPlace ("save-in-place"), addTrack ("add-track"), removePending ("remove-pending-tracks"),
                       saveAs ("save-as-over-a-file"), saveAfterAnalysis ("save-after-an-analysis"),
                       saveWithRemovedTrack ("save-with-a-removed-track"), exportGroup ("export-over-earlier-exports"),
                       importFromGroup ("import-from-another-group");

    // The imports and the sources each takes, in order.
    const std::map<juce::String, juce::StringArray> imports {
        { "import-two-tracks",            { "a.wav", "b.wav" } },
        { "import-three-tracks",          { "a.wav", "b.wav", "c.wav" } },
        { "import-refused-first",         { "r48.wav", "a.wav", "b.wav" } },
        { "import-refused-in-the-middle", { "a.wav", "r32.wav", "b.wav" } },
        { "import-refused-last",          { "a.wav", "b.wav", "r48.wav" } },
        { "import-two-refused",           { "r48.wav", "a.wav", "r32.wav", "b.wav" } },
    };

    // The sources at a rate the group's tracks do not have, or no track may have.
    const juce::StringArray refusedSources { "r48.wav", "r32.wav" };

    juce::File groupFile (const juce::File& folder)     { return folder.getChildFile ("group.vrk"); }
    juce::File earlierFile (const juce::File& folder)   { return folder.getChildFile ("earlier.vrk"); }
    juce::File otherFile (const juce::File& folder)     { return folder.getChildFile ("other.vrk"); }
    juce::File addedFile (const juce::File& folder)     { return folder.getChildFile ("added.wav"); }
    juce::File exportsFolder (const juce::File& folder) { return folder.getChildFile ("exports"); }

    // Where the save after an analysis finds the analysis's new file.
    juce::File analysisFile (const juce::File& folder)  { return folder.getChildFile ("analysis").getChildFile ("qwertyuiopas"); }

    // XORs each byte into the hash, then multiplies with 64-bit wraparound. Passing an earlier
    // result as hash continues that hash, which is how fingerprint folds every chunk of every
    // channel into one value. Empty data returns hash unchanged.
    std::uint64_t hashBytes (const void* data, size_t size, std::uint64_t hash = 0xcbf29ce484222325ULL)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);

        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3ULL;

        return hash;
    }

    // The display order is the identity: with two tracks it is {0, 1}. The tracks vector keeps the
    // tracks alive until the write returns, and every group is written as analysed.
    bool writeGroup (const juce::File& file, std::vector<std::unique_ptr<Track>> tracks, const juce::String& name)
    {
        std::vector<Track*> pointers;
        std::vector<int> order;

        for (auto& track : tracks)
        {
            order.push_back ((int) pointers.size());
            pointers.push_back (track.get());
        }

        return StorageTestFiles::writeGroupFile (file, pointers, name, order, true);
    }

    /** A short source whose samples differ from every other source's. */
    bool writeSource (const juce::File& file, double sampleRate, juce::int64 length, int seed)
    {
        TestAudioFiles::Recipe recipe { 1, sampleRate, 16, length };
        recipe.generator = [seed] (int, juce::int64 index)
        {
            // With seed 1, index 0 gives (0 + 101) % 2000 - 1000 = -899, or about -0.749, and
            // index 1 gives -895. The seed changes both the step and the offset, so no two sources
            // share their samples.
            return (float) ((index * (seed + 3) + seed * 101) % 2000 - 1000) / 1200.0f;
        };

        return TestAudioFiles::write (file, recipe);
    }

    /** The group of the fixture, opened as the program opens it, with the
        knobs of its processed track turned: unsaved work. */
    struct OpenGroup
    {
        // Members are built in declaration order, so thread exists before group is given it, and
        // group is destroyed before thread.
        explicit OpenGroup (const juce::File& folder)
            : group (groupFile (folder).getFullPathName(), thread, nullptr)
        {
            // Index 1 is Snare, the processed track in makeFixture; turning its knobs leaves
            // unsaved changes for the saves to write.
            group.updatePlaybackTrack (1);
            group.setSelectedTrackKnobs (3.5f, 0.75f, false);
        }

        juce::TimeSliceThread thread { "crash test" };
        Group group;
    };

    // The job's message is copied only on a failed outcome.
    bool finish (JobOutcome outcome, const Job& job, juce::String* failureMessage)
    {
        if (outcome != JobOutcome::completed && failureMessage != nullptr)
            *failureMessage = job.getFailureMessage();

        return outcome == JobOutcome::completed;
    }

    /** The fixture's group in a workspace, as the program has it open. */
    struct OpenWorkspace
    {
        // bench is declared first, so it exists before makeWorkspace is called. group is a weak
        // reference, which becomes null if the workspace drops the group, hence the null checks
        // below.
        explicit OpenWorkspace (const juce::File& folder)
            : workspace (bench.makeWorkspace()),
              group (workspace.openGroup (groupFile (folder).getFullPathName()))
        {
        }

        WorkspaceTestBench bench;
        TarvolinWorkspace& workspace;
        juce::WeakReference<Group> group;
    };

    // The expected growth counts only the sources that are not refused:
    // import-refused-in-the-middle passes a, r32 and b, so numWritten is 2.
    bool runImport (const juce::StringArray& sources, const juce::File& folder, const std::function<void()>& beforeChange,
                    const std::function<void()>& atQuestion, juce::String* failureMessage)
    {
        OpenWorkspace open (folder);

        if (open.group == nullptr)
            return false;

        const auto numBefore = open.group->getNumTracks();
        juce::StringArray paths;
        int numWritten = 0;

        for (const auto& source : sources)
        {
            paths.add (folder.getChildFile (source).getFullPathName());

            if (! refusedSources.contains (source))
                ++numWritten;
        }

        // Every source is shorter than 30 seconds, which the problems tell
        // with a box to tick; the other problems are only acknowledged.
        open.bench.prompts.answerNext (0);

        // The callback fires only when a question is shown, not at the other moments of a prompt.
        if (atQuestion != nullptr)
            open.bench.prompts.setWhileShowing ([atQuestion] (ScriptedPrompts::Moment moment, const juce::String&)
            {
                if (moment == ScriptedPrompts::Moment::questionShown)
                    atQuestion();
            });

        // Everything above is set-up; the import and its commit are the change.
        beforeChange();
        open.workspace.importFiles (paths);
        open.workspace.commitPendingTracks();

        // The first job that reported a failure ends the run as false.
        for (const auto& job : open.bench.prompts.getJobs())
        {
            if (job.failureMessage.isNotEmpty())
            {
                if (failureMessage != nullptr)
                    *failureMessage = job.failureMessage;

                return false;
            }
        }

        // Success also requires that the group is still open and grew by exactly the sources that
        // were written.
        return open.group != nullptr && open.group->getNumTracks() == numBefore + numWritten;
    }
}

juce::StringArray getNames()
{
    // The imports come after the eight fixed names, in the map's key order.
    juce::StringArray names { saveInPlace, addTrack, removePending, saveAs, saveAfterAnalysis, saveWithRemovedTrack, exportGroup,
                              importFromGroup };

    for (const auto& [name, sources] : imports)
        names.add (name);

    return names;
}

bool isImport (const juce::String& name)
{
    // importFromGroup counts as an import although it has no entry in the map of sources.
    return imports.count (name) > 0 || name == importFromGroup;
}

bool makeFixture (const juce::File& folder)
{
    std::vector<std::unique_ptr<Track>> tracks;
    // The tags 0, 1, 3, 6 and 7 differ across all three groups, so samples from different files
    // never coincide.
    tracks.push_back (StorageTestFiles::makeTrack ("/takes/Kick.wav", 20000, false, 0));
    tracks.push_back (StorageTestFiles::makeTrack ("/takes/Snare.wav", 17000, true, 1));

    std::vector<std::unique_ptr<Track>> older;
    older.push_back (StorageTestFiles::makeTrack ("/takes/Old.wav", 18000, false, 3));

    std::vector<std::unique_ptr<Track>> other;
    other.push_back (StorageTestFiles::makeTrack ("/takes/Tom.wav", 19000, false, 6));
    other.push_back (StorageTestFiles::makeTrack ("/takes/Overhead.wav", 16500, true, 7));

    const auto exports = exportsFolder (folder);

    // The && chain stops at the first failure, which can leave a partly built folder.
    return folder.createDirectory()
        && writeGroup (groupFile (folder), std::move (tracks), "Session")
        && writeGroup (earlierFile (folder), std::move (older), "Older session")
        && writeGroup (otherFile (folder), std::move (other), "Other session")
        && TestAudioFiles::write (addedFile (folder), { 1, 44100.0, 16, 20000 })
        && writeSource (folder.getChildFile ("a.wav"), 44100.0, 20000, 1)
        && writeSource (folder.getChildFile ("b.wav"), 44100.0, 23000, 2)
        && writeSource (folder.getChildFile ("c.wav"), 44100.0, 17000, 3)
        && writeSource (folder.getChildFile ("r48.wav"), 48000.0, 21000, 4)
        && writeSource (folder.getChildFile ("r32.wav"), 32000.0, 19000, 5)
        && exports.createDirectory()
        && exports.getChildFile ("Kick.wav").replaceWithText ("an earlier export of the kick")
        && exports.getChildFile ("Snare_Processed.wav").replaceWithText ("an earlier export of the snare");
}

bool run (const juce::String& name, const juce::File& folder, const std::function<void()>& beforeChange,
          const std::function<void()>& atQuestion, juce::String* failureMessage)
{
    // The dispatch order is imports first, then the workspace operations, then those on a directly
    // opened group.
    if (const auto import = imports.find (name); import != imports.end())
        return runImport (import->second, folder, beforeChange, atQuestion, failureMessage);

    if (name == importFromGroup)
    {
        OpenWorkspace open (folder);
        const auto source = open.workspace.createGroupFromFile (otherFile (folder).getFullPathName());

        if (open.group == nullptr || source == nullptr)
            return false;

        const auto numBefore = open.group->getNumTracks();
        beforeChange();
        // Success is judged only by the track count: other.vrk holds two tracks, so the group must
        // grow by 2, and job failures only fill in the message, the last one winning.
        open.workspace.importTracksFromGroup (source.get(), open.group, { true, true });

        for (const auto& job : open.bench.prompts.getJobs())
            if (job.outcome != JobOutcome::completed && failureMessage != nullptr)
                *failureMessage = job.failureMessage;

        return open.group != nullptr && open.group->getNumTracks() == numBefore + 2;
    }

    if (name == saveWithRemovedTrack)
    {
        OpenWorkspace open (folder);

        // Removing the track is set-up, and the save is the change.
        if (open.group == nullptr || ! open.group->removeTrack (0))
            return false;

        beforeChange();
        const bool saved = open.workspace.saveGroup (open.workspace.indexOfGroup (open.group));

        // The message is that of the last question asked, or empty when none was asked.
        if (! saved && failureMessage != nullptr)
            *failureMessage = open.bench.prompts.getQuestions().empty() ? juce::String()
                                                                         : open.bench.prompts.getQuestions().back().question.message;

        return saved;
    }

    OpenGroup open (folder);
    auto& group = open.group;

    // A group that fails to load ends the run before beforeChange is ever called.
    if (! group.isLoadedOk())
        return false;

    if (name == saveInPlace)
    {
        // The new trailer is longer than the old one.
        group.setName ("Session, mixed on a longer evening");
        beforeChange();
        SaveTrackThread job (group);
        return finish (job.run ({}), job, failureMessage);
    }

    if (name == addTrack || name == removePending)
    {
        if (name == removePending)
        {
            // A track whose write was refused, as the import leaves it: not
            // imported, removed, followed by a track written after it.
            auto refused = StorageTestFiles::makeTrack ("/takes/Refused.wav", 30000, false, 5);
            refused->setImported (false);
            refused->freeLayerBuffers();
            group.insertTrack (std::move (refused), DrumType::other, 1);
            group.removeTrack (group.getNumTracks() - 1);
        }

        // The added track is written by GroupVRKWriter. For add-track that write is the change;
        // for remove-pending-tracks it is set-up, and removing the pending tracks is the change,
        // which must remove exactly one.
        auto added = std::make_unique<Track> (addedFile (folder).getFullPathName(), 1);
        auto& track = *added;
        group.insertTrack (std::move (added), DrumType::highTom, 1);

        if (name == addTrack)
        {
            beforeChange();
            GroupVRKWriter job (group, track);
            return finish (job.run ({}), job, failureMessage);
        }

        if (GroupVRKWriter (group, track).run ({}) != JobOutcome::completed)
            return false;

        beforeChange();
        return group.removePendingTracks() == 1;
    }

    if (name == saveAs)
    {
        beforeChange();
        // Saves over earlier.vrk, so getChangedFiles lists both files for this operation.
        SaveAsTrackThread job (group, groupFile (folder), earlierFile (folder));
        return finish (job.run ({}), job, failureMessage);
    }

    if (name == saveAfterAnalysis)
    {
        // As an analysis leaves the group: on its new working file, keeping
        // the user's file, to which the save goes.
        const auto working = analysisFile (folder);

        // A failure to create the folder or to copy the group fails the run before any change.
        if (! working.getParentDirectory().createDirectory() || ! groupFile (folder).copyFileTo (working))
            return false;

        group.setFileName (groupFile (folder).getFullPathName());
        group.setStoragePath (working.getFullPathName());
        group.setNeverSaved (true);
        group.setHasStorageFile (true);
        // The reader is opened only after the file name and storage path have been set.
        group.openStorageReader (true);

        beforeChange();
        // Saves from the working copy to group.vrk.
        SaveAsTrackThread job (group, working, groupFile (folder));
        return finish (job.run ({}), job, failureMessage);
    }

    if (name == exportGroup)
    {
        beforeChange();
        // Exports over Kick.wav and Snare_Processed.wav, which makeFixture filled with text. On
        // failure, the problems are joined one per line.
        ExportGroupThread job (exportsFolder (folder).getFullPathName(), &group);
        const auto outcome = job.run ({});

        if (outcome != JobOutcome::completed && failureMessage != nullptr)
            *failureMessage = job.getProblems().joinIntoString ("\n");

        return outcome == JobOutcome::completed;
    }

    return false;
}

// Imports, import from a group and the remaining saves change only group.vrk.
juce::Array<juce::File> getChangedFiles (const juce::String& name, const juce::File& folder)
{
    if (name == saveAs)
        return { earlierFile (folder), groupFile (folder) };

    if (name == exportGroup)
        return { exportsFolder (folder).getChildFile ("Kick.wav"), exportsFolder (folder).getChildFile ("Snare_Processed.wav") };

    return { groupFile (folder) };
}

juce::String fingerprint (const juce::File& file)
{
    if (! file.existsAsFile())
        return "<none>";

    // Files other than storage files are fingerprinted by their raw bytes, in hex; an empty file
    // gives the starting hash.
    if (! file.hasFileExtension ("vrk"))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return juce::String::toHexString ((juce::int64) hashBytes (bytes.getData(), bytes.getSize()));
    }

    // Opened as the program opens it; the group goes before anything else
    // works on the file.
    {
        // The block ends the group's life, and with it the thread's, before the reader opens the
        // file.
        juce::TimeSliceThread thread ("crash test fingerprint");
        Group group (file.getFullPathName(), thread, nullptr);

        if (! group.isLoadedOk())
            return "<does not open>";
    }

    TarvolinFormatReader reader (file.createInputStream().release());

    if (! reader.isValid())
        return "<does not open>";

    juce::String text;
    // The first line reads like "Session analysed order 0 1".
    text << reader.getGroupName() << (reader.isAnalysed() ? " analysed" : "") << " order";

    for (auto entry : reader.getDisplayOrder())
        text << " " << entry;

    // Each track is read as seven channels in chunks of 65536 samples.
    constexpr int numChannels = 7;
    constexpr int piece = 1 << 16;
    juce::AudioBuffer<float> buffer (numChannels, piece);

    for (int i = 0; i < reader.getNumRecords(); ++i)
    {
        // The positions follow from the tracks before and the trailer, which
        // a track added after this one moves; the samples read at them count.
        // The processed peak is worked out again from the overviews whenever
        // the track is loaded.
        auto record = reader.getRecords()[(size_t) i];
        record.sampleOffset = record.overviewOffset = record.namePosition = record.metadataEnd = 0;
        record.processedPeak = 0.0f;
        const auto bytes = record.toBytes();
        // The sample hash starts from the same value as hashBytes' default and is chained across
        // all chunks and channels.
        std::uint64_t samples = 0xcbf29ce484222325ULL;
        reader.setCurrentTrack (i);

        for (juce::int64 start = 0; start < record.length; start += piece)
        {
            // A 70000-sample track is read as 65536 samples and then 4464.
            const auto n = (int) juce::jmin<juce::int64> (piece, record.length - start);

            // One unreadable chunk replaces the whole fingerprint.
            if (! reader.readFloatSamples (buffer.getArrayOfWritePointers(), numChannels, 0, start, n))
                return "<does not read>";

            for (int c = 0; c < numChannels; ++c)
                samples = hashBytes (buffer.getReadPointer (c), (size_t) n * sizeof (float), samples);
        }

        // One line per track: its name, the hash of its record and the hash of its samples.
        text << "\n" << reader.getTrackNames()[i]
             << " record " << juce::String::toHexString ((juce::int64) hashBytes (bytes.data(), bytes.size()))
             << " samples " << juce::String::toHexString ((juce::int64) samples);
    }

    return text;
}
}
