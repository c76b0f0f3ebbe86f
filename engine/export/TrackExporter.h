#pragma once

#include "engine/jobs/Job.h"
#include "engine/model/Track.h"
#include "engine/storage/TarvolinFormatReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

/**
    Writes tracks of a group storage file as mono WAV or AIFF files: each block
    is read through the exporter's own reader, rendered at the track's knob set
    and written at the track's sample rate and bit depth, with its metadata.

    One exporter serves one export run: it owns the reader and the working
    buffers (nine blocks of GroupStorageLayout::samplesPerPiece floats, about 72 MiB), made once and reused for
    every track, and it remembers which files the run created, so that a
    cancelled run removes those and nothing else. It never replaces a file it
    was told to protect (the tracks' source files, the storage file) or a file
    it wrote earlier in the same run.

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
        written,        // the whole track is in its file
        unchanged,      // the file is the unprocessed track's own source, which already is its export
        stopped,        // asked to stop: the file is complete with the blocks written so far
        skipped,        // this track was not written (see getProblems); the others may be
        failed          // nothing more can be written (see getProblems); the partial file is gone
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

    /** The files this run wrote, complete or stopped, in the order written. */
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
    Outcome fail (const juce::File& partialFile, const juce::String& problem);

    std::unique_ptr<TarvolinFormatReader> reader;
    juce::Array<juce::File> protectedFiles, createdFiles;
    juce::StringArray problems;

    std::array<juce::AudioBuffer<float>, GroupStorageLayout::numProcessedChannels> sources;   // the layers, then the unprocessed track
    juce::AudioBuffer<float> scratch, output;

    JUCE_DECLARE_NON_COPYABLE (TrackExporter)
};
