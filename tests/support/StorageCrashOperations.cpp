#include "StorageCrashOperations.h"
#include "StorageTestFiles.h"
#include "TestAudioFiles.h"

#include "engine/model/Group.h"
#include "engine/storage/TarvolinFormatReader.h"
#include "workspace/ExportGroupThread.h"
#include "workspace/GroupVRKWriter.h"
#include "workspace/SaveAsTrackThread.h"
#include "workspace/SaveTrackThread.h"

namespace StorageCrashOperations
{
namespace
{
    const juce::String saveInPlace ("save-in-place"), addTrack ("add-track"), removePending ("remove-pending-tracks"),
                       saveAs ("save-as-over-a-file"), exportGroup ("export-over-earlier-exports");

    juce::File groupFile (const juce::File& folder)     { return folder.getChildFile ("group.vrk"); }
    juce::File earlierFile (const juce::File& folder)   { return folder.getChildFile ("earlier.vrk"); }
    juce::File addedFile (const juce::File& folder)     { return folder.getChildFile ("added.wav"); }
    juce::File exportsFolder (const juce::File& folder) { return folder.getChildFile ("exports"); }

    std::uint64_t hashBytes (const void* data, size_t size, std::uint64_t hash = 0xcbf29ce484222325ULL)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);

        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3ULL;

        return hash;
    }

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

    /** The group of the fixture, opened as the program opens it, with the
        knobs of its processed track turned: unsaved work. */
    struct OpenGroup
    {
        explicit OpenGroup (const juce::File& folder)
            : group (groupFile (folder).getFullPathName(), thread, nullptr)
        {
            group.updatePlaybackTrack (1);
            group.setSelectedTrackKnobs (3.5f, 0.75f, false);
        }

        juce::TimeSliceThread thread { "crash test" };
        Group group;
    };
}

juce::StringArray getNames()
{
    return { saveInPlace, addTrack, removePending, saveAs, exportGroup };
}

bool makeFixture (const juce::File& folder)
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back (StorageTestFiles::makeTrack ("/takes/Kick.wav", 20000, false, 0));
    tracks.push_back (StorageTestFiles::makeTrack ("/takes/Snare.wav", 17000, true, 1));

    std::vector<std::unique_ptr<Track>> older;
    older.push_back (StorageTestFiles::makeTrack ("/takes/Old.wav", 18000, false, 3));

    const auto exports = exportsFolder (folder);

    return folder.createDirectory()
        && writeGroup (groupFile (folder), std::move (tracks), "Session")
        && writeGroup (earlierFile (folder), std::move (older), "Older session")
        && TestAudioFiles::write (addedFile (folder), { 1, 44100.0, 16, 20000 })
        && exports.createDirectory()
        && exports.getChildFile ("Kick.wav").replaceWithText ("an earlier export of the kick")
        && exports.getChildFile ("Snare_Processed.wav").replaceWithText ("an earlier export of the snare");
}

bool run (const juce::String& name, const juce::File& folder, const std::function<void()>& beforeChange)
{
    OpenGroup open (folder);
    auto& group = open.group;

    if (! group.isLoadedOk())
        return false;

    if (name == saveInPlace)
    {
        // The new trailer is longer than the old one.
        group.setName ("Session, mixed on a longer evening");
        beforeChange();
        return SaveTrackThread (group).run ({}) == JobOutcome::completed;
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

        auto added = std::make_unique<Track> (addedFile (folder).getFullPathName(), 1);
        auto& track = *added;
        group.insertTrack (std::move (added), DrumType::highTom, 1);

        if (name == addTrack)
        {
            beforeChange();
            return GroupVRKWriter (group, track).run ({}) == JobOutcome::completed;
        }

        if (GroupVRKWriter (group, track).run ({}) != JobOutcome::completed)
            return false;

        beforeChange();
        return group.removePendingTracks() == 1;
    }

    if (name == saveAs)
    {
        beforeChange();
        return SaveAsTrackThread (group, groupFile (folder), earlierFile (folder)).run ({}) == JobOutcome::completed;
    }

    if (name == exportGroup)
    {
        beforeChange();
        return ExportGroupThread (exportsFolder (folder).getFullPathName(), &group).run ({}) == JobOutcome::completed;
    }

    return false;
}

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

    if (! file.hasFileExtension ("vrk"))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return juce::String::toHexString ((juce::int64) hashBytes (bytes.getData(), bytes.getSize()));
    }

    // Opened as the program opens it; the group goes before anything else
    // works on the file.
    {
        juce::TimeSliceThread thread ("crash test fingerprint");
        Group group (file.getFullPathName(), thread, nullptr);

        if (! group.isLoadedOk())
            return "<does not open>";
    }

    TarvolinFormatReader reader (file.createInputStream().release());

    if (! reader.isValid())
        return "<does not open>";

    juce::String text;
    text << reader.getGroupName() << (reader.isAnalysed() ? " analysed" : "") << " order";

    for (auto entry : reader.getDisplayOrder())
        text << " " << entry;

    constexpr int numChannels = 7;
    constexpr int piece = 1 << 16;
    juce::AudioBuffer<float> buffer (numChannels, piece);

    for (int i = 0; i < reader.getNumRecords(); ++i)
    {
        const auto& record = reader.getRecords()[(size_t) i];
        const auto bytes = record.toBytes();
        std::uint64_t samples = 0xcbf29ce484222325ULL;
        reader.setCurrentTrack (i);

        for (juce::int64 start = 0; start < record.length; start += piece)
        {
            const auto n = (int) juce::jmin<juce::int64> (piece, record.length - start);

            if (! reader.readFloatSamples (buffer.getArrayOfWritePointers(), numChannels, 0, start, n))
                return "<does not read>";

            for (int c = 0; c < numChannels; ++c)
                samples = hashBytes (buffer.getReadPointer (c), (size_t) n * sizeof (float), samples);
        }

        text << "\n" << reader.getTrackNames()[i]
             << " record " << juce::String::toHexString ((juce::int64) hashBytes (bytes.data(), bytes.size()))
             << " samples " << juce::String::toHexString ((juce::int64) samples);
    }

    return text;
}
}
