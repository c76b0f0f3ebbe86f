#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Track.h"
#include "engine/files/ReplacementFile.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

/**
    Writes tracks of a group storage file as mono WAV or AIFF files: each block
    is read through the exporter's own reader, rendered at the track's knob set
    and written at the track's sample rate and bit depth, with its metadata.

    One exporter serves one export run: it owns the reader and the working
    buffers (nine blocks of GroupStorageLayout::samplesPerPiece floats, about 72 MiB), made once and reused for
    every track. It never replaces a file it was told to protect (the tracks'
    source files, the storage file), a file it wrote earlier in the same run,
    or a folder.

    Each track is written into a hidden temporary beside its export file
    (ReplacementFile); only when the run has written every track does
    placeWrittenFiles() sync each one and rename it over its export file,
    whose permissions and group it takes. An earlier export that the user
    may not write ends the run before anything is replaced. So
    an earlier export stays as it was until its new version is whole, and a
    run that is stopped or fails (discardWrittenFiles, or the exporter's
    destruction) leaves every earlier export in place and no partial file.

    Made, used and destroyed by one thread, the export job's; it takes no lock,
    since the tracks it reads are only changed on the message thread, which
    waits in the job's modal loop meanwhile.
*/
class TrackExporter
{
public:
    /** Opens a reader on the storage file; protectedFiles are never replaced
        (the storage file and the source of each track written are protected too). */
    TrackExporter (const juce::File& storageFile, juce::Array<juce::File> protectedFiles);
    ~TrackExporter();

    /** False when the storage file is missing or not a valid storage file. */
    bool canRead() const noexcept;

    enum class Outcome
    {
        written,        // the whole track is in its temporary, placed by placeWrittenFiles
        unchanged,      // the file is the unprocessed track's own source, which already is its export
        stopped,        // asked to stop: this track's temporary is gone
        skipped,        // this track was not written (see getProblems); the others may be
        failed          // nothing more can be written (see getProblems); this track's temporary is gone
    };

    /**
        Writes track trackIndex of the storage file, whose facts (length, rate,
        bit depth, metadata, knob values) are those of track, into outFile.

        bypass writes the unprocessed samples; otherwise the focus and fine of
        the track's selected set are used (its bypass plays no part). After
        every written block the progress is the share of the track written,
        and a stop is asked for.
    */
    Outcome writeTrack (int trackIndex, const Track& track, const juce::File& outFile, bool bypass,
                        const JobControl& control = {});

    /** Puts every track written so far in its export file's place (synced,
        renamed, the folder synced); false, with a problem for each, when a
        file could not be placed. */
    bool placeWrittenFiles();

    /** Drops every track written and not yet placed (their earlier exports
        stay); returns how many. */
    int discardWrittenFiles();

    /** The export files this run placed, in the order written. */
    const juce::Array<juce::File>& getCreatedFiles() const noexcept     { return createdFiles; }

    /** One line per track that was not written, for the user. */
    const juce::StringArray& getProblems() const noexcept               { return problems; }

    /** Deletes the files this run created (never any other); true when none is left. */
    static bool deleteCreatedFiles (const juce::Array<juce::File>& files);

    /** True when both name one file, also through a link or another path. */
    static bool isSameFile (const juce::File& a, const juce::File& b);

    /** The track's source file (a relative path counts from the working folder, as on import). */
    static juce::File getSourceFile (const Track& track);

private:
    bool isProtected (const juce::File&) const;
    Outcome fail (const juce::String& problem);

    std::unique_ptr<TarvolinFormatReader> reader;
    juce::Array<juce::File> protectedFiles, createdFiles;
    std::vector<std::unique_ptr<ReplacementFile>> written;   // whole, not yet placed
    juce::StringArray problems;

    std::array<juce::AudioBuffer<float>, GroupStorageLayout::numProcessedChannels> sources;   // the layers, then the unprocessed track
    juce::AudioBuffer<float> scratch, output;

    JUCE_DECLARE_NON_COPYABLE (TrackExporter)
};
