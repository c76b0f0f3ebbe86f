#include "engine/export/TrackExporter.h"
#include "engine/export/ExportFileNaming.h"
#include "engine/files/Diagnostics.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FilePaths.h"
#include "engine/files/RawFileWriter.h"
#include "engine/files/ReplacementFile.h"
#include "engine/playback/RenderLaw.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
    constexpr int outputBufferBytes = 32768;

    /** What a CheckedFileStream saw, kept beyond its life. */
    struct StreamReport
    {
        int errorNumber = 0;                // of the first failure; 0 while none
        juce::int64 highestPosition = 0;    // the file's size once everything reached it

        bool failed() const noexcept        { return errorNumber != 0; }
    };

    /** The buffered file stream under an audio writer. The writer owns and
        closes its stream and swallows some of its errors (the header rewrite
        at close ignores a failed write), so this one notes every failure where
        the exporter can still see it. It never waits for the disk: the
        finished file is synced once, before it takes the target's place. */
    class CheckedFileStream : public juce::OutputStream
    {
    public:
        CheckedFileStream (const juce::File& file, StreamReport& reportToFill)
            : writer (file, RawFileWriter::Opening::existingOnly), report (reportToFill)
        {
            buffer.reserve ((size_t) outputBufferBytes);
        }

        ~CheckedFileStream() override                   { writeBuffer(); }

        bool openedOk() const noexcept                  { return writer.isOpen(); }

        void flush() override                           { writeBuffer(); }
        juce::int64 getPosition() override              { return position + (juce::int64) buffer.size(); }

        bool setPosition (juce::int64 newPosition) override
        {
            if (! writeBuffer())
                return false;

            position = newPosition;
            return true;
        }

        bool write (const void* data, size_t numBytes) override
        {
            if (buffer.size() + numBytes > (size_t) outputBufferBytes && ! writeBuffer())
                return false;

            if (numBytes >= (size_t) outputBufferBytes)
                return writeThrough (data, numBytes);

            buffer.insert (buffer.end(), static_cast<const char*> (data), static_cast<const char*> (data) + numBytes);
            return true;
        }

    private:
        bool writeThrough (const void* data, size_t numBytes)
        {
            if (report.failed())
                return false;

            if (! writer.writeAt (position, data, numBytes))
            {
                report.errorNumber = writer.getErrorNumber() != 0 ? writer.getErrorNumber() : EIO;
                return false;
            }

            position += (juce::int64) numBytes;
            report.highestPosition = juce::jmax (report.highestPosition, position);
            return true;
        }

        bool writeBuffer()
        {
            const bool ok = buffer.empty() || writeThrough (buffer.data(), buffer.size());
            buffer.clear();
            return ok && ! report.failed();
        }

        RawFileWriter writer;
        std::vector<char> buffer;
        juce::int64 position = 0;
        StreamReport& report;
    };

    std::unique_ptr<juce::AudioFormat> createFormatFor (const juce::File& file)
    {
        if (isAiffExportFile (file))
            return std::make_unique<juce::AiffAudioFormat>();

        return std::make_unique<juce::WavAudioFormat>();
    }

    /** The source's depth where the format offers it; a deeper source gets the
        format's deepest (AIFF has no 32-bit samples, so it gets 24). */
    int chooseBitDepth (juce::AudioFormat& format, int sourceBits)
    {
        const auto offered = format.getPossibleBitDepths();

        if (! offered.isEmpty() && sourceBits > offered.getLast())
            return offered.getLast();

        return sourceBits;
    }
}

//==============================================================================
TrackExporter::TrackExporter (const juce::File& storageFile, juce::Array<juce::File> filesToProtect)
    : protectedFiles (std::move (filesToProtect)),
      scratch (1, GroupStorageLayout::samplesPerPiece),
      output (1, GroupStorageLayout::samplesPerPiece)
{
    protectedFiles.add (storageFile);

    for (auto& source : sources)
        source.setSize (1, GroupStorageLayout::samplesPerPiece);

    if (storageFile.existsAsFile())
        reader = std::make_unique<TarvolinFormatReader> (storageFile.createInputStream().release());
}

// Whatever was written and not placed is deleted here.
TrackExporter::~TrackExporter() = default;

bool TrackExporter::canRead() const noexcept
{
    return reader != nullptr && reader->isValid();
}

bool TrackExporter::isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    struct stat statA {}, statB {};

    return ::stat (a.getFullPathName().toRawUTF8(), &statA) == 0
        && ::stat (b.getFullPathName().toRawUTF8(), &statB) == 0
        && statA.st_dev == statB.st_dev
        && statA.st_ino == statB.st_ino;
}

juce::File TrackExporter::getSourceFile (const Track& track)
{
    return fileFromPath (track.getPath());
}

bool TrackExporter::isProtected (const juce::File& file) const
{
    for (auto& protectedFile : protectedFiles)
        if (isSameFile (file, protectedFile))
            return true;

    return false;
}

bool TrackExporter::deleteCreatedFiles (const juce::Array<juce::File>& files)
{
    bool allGone = true;

    for (auto& file : files)
        if (file.existsAsFile() && ! file.deleteFile())
            allGone = false;

    return allGone;
}

TrackExporter::Outcome TrackExporter::fail (const juce::String& problem)
{
    // The writer and its temporary file go with the caller's locals.
    problems.add (problem);
    return Outcome::failed;
}

//==============================================================================
TrackExporter::Outcome TrackExporter::writeTrack (int trackIndex, const Track& track, const juce::File& outFile,
                                                  bool bypass, const JobControl& control)
{
    const auto path = outFile.getFullPathName();

    if (! canRead())
    {
        problems.add ("The group's storage file could not be read.");
        return Outcome::failed;
    }

    if (outFile == juce::File())
    {
        problems.add ("The export folder is not a full path.");
        return Outcome::failed;
    }

    // An unprocessed mono track exported into its source's folder: the source
    // already holds exactly what would be written.
    if (bypass && isSameFile (outFile, getSourceFile (track)))
    {
        printDiagnostic (path + " - Is the track's source - Left as it is.");
        return Outcome::unchanged;
    }

    if (isProtected (outFile) || isSameFile (outFile, getSourceFile (track)))
    {
        printDiagnostic (path + " - Is a source file - Not exported.");
        problems.add (path + " was not exported: it would replace the source file of a track.");
        return Outcome::skipped;
    }

    // Also where the folder's file system ignores case.
    if (std::any_of (createdFiles.begin(), createdFiles.end(), [&] (auto& f) { return isSameFile (f, outFile); })
        || std::any_of (written.begin(), written.end(), [&] (auto& w) { return w->getTarget() == outFile; }))
    {
        printDiagnostic (path + " - Written by this export already - Not exported.");
        problems.add (path + " was not exported: another track of this export has the same name.");
        return Outcome::skipped;
    }

    const auto format = createFormatFor (outFile);
    const auto bits = chooseBitDepth (*format, track.getBitsPerSample());
    const auto formatRefused = [&]
    {
        printDiagnostic (path + " - Format refused.");
        problems.add (path + " was not exported: " + format->getFormatName() + " files cannot hold "
                      + juce::String (track.getBitsPerSample()) + "-bit samples at "
                      + juce::String (track.getSampleRate()) + " Hz.");
        return Outcome::skipped;
    };

    // Asked before an earlier export is deleted, which must not go for nothing.
    if (! format->getPossibleBitDepths().contains (bits))
        return formatRefused();

    // A rename would put the export in an empty folder's place.
    if (outFile.isDirectory())
    {
        printDiagnostic (path + " - Is a folder - Not exported.");
        problems.add (path + " was not exported: a folder of that name stands there.");
        return Outcome::skipped;
    }

    // The earlier export stays until the new one is whole and takes its place.
    if (outFile.existsAsFile())
        printDiagnostic (path + " - File already exists - Overwritting.");

    ReplacementFile::removeLeftovers (outFile);
    auto replacement = std::make_unique<ReplacementFile> (outFile);

    // The user protected it: no export replaces it, nor the others of this run.
    if (replacement->isTargetWriteProtected())
    {
        printDiagnostic (path + " - Write-protected - Not exported.");
        problems.add (path + " could not be replaced: " + DurableFiles::describeError (replacement->getErrorNumber())
                      + ". An earlier export of that name is unchanged.");
        return Outcome::failed;
    }

    if (! replacement->isValid())
    {
        printDiagnostic (path + " - Failed to open file.");
        problems.add (path + " could not be created: " + DurableFiles::describeCreationError (replacement->getErrorNumber()) + ".");
        return Outcome::failed;
    }

    const auto& partialFile = replacement->getFile();
    StreamReport streamReport;
    auto stream = std::make_unique<CheckedFileStream> (partialFile, streamReport);

    if (! stream->openedOk())
    {
        printDiagnostic (path + " - Failed to open file.");
        problems.add (path + " could not be created.");
        return Outcome::failed;
    }

    // On success the writer owns the stream; on refusal it is still ours.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), track.getSampleRate(), 1,
                                                                              bits, track.getMetadata(), 0));
    if (writer == nullptr)
        return formatRefused();

    stream.release();

    const auto knobs = track.getKnobValues();
    std::array<const juce::AudioBuffer<float>*, GroupStorageLayout::numProcessedChannels> sourceBuffers;
    std::array<float*, GroupStorageLayout::numProcessedChannels> destinations;

    for (size_t c = 0; c < sources.size(); ++c)
    {
        sourceBuffers[c] = &sources[c];
        destinations[c] = sources[c].getWritePointer (0);
    }

    reader->setCurrentTrack (trackIndex);
    const auto length = track.getLength();
    auto remaining = length;
    juce::int64 position = 0;
    bool stopped = false;

    while (remaining > 0)
    {
        const auto n = (int) juce::jmin<juce::int64> (remaining, GroupStorageLayout::samplesPerPiece);

        if (! reader->readFloatSamples (destinations.data(), (int) destinations.size(), 0, position, n))
            return fail ("The track " + track.getPath() + " could not be read from the group's storage file.");

        remaining -= n;
        position += n;

        output.clear (0, 0, n);
        renderTrackBlock (output, sourceBuffers, scratch, 0, n, knobs.focus, knobs.fine, bypass);

        const float* channel = output.getReadPointer (0);

        if (! writer->writeFromFloatArrays (&channel, 1, n) || streamReport.failed())
            return fail (path + " could not be written completely: " + DurableFiles::describeError (streamReport.errorNumber)
                         + ". An earlier export of that name is unchanged.");

        control.setProgress ((double) position / (double) length);

        if (control.stopRequested())
        {
            stopped = remaining > 0;
            break;
        }
    }

    // A stopped export is dropped whole: the earlier export stays.
    if (stopped)
        return Outcome::stopped;

    // Closing completes the header; a flush that fails there shows as a short file.
    writer.reset();

    if (streamReport.failed() || partialFile.getSize() < streamReport.highestPosition)
        return fail (path + " could not be written completely: " + DurableFiles::describeError (streamReport.errorNumber)
                     + ". An earlier export of that name is unchanged.");

    written.push_back (std::move (replacement));
    return Outcome::written;
}

bool TrackExporter::placeWrittenFiles()
{
    bool allPlaced = true;

    for (auto& file : written)
    {
        const auto target = file->getTarget();

        if (file->replaceTarget())
        {
            createdFiles.add (target);
        }
        else
        {
            problems.add (target.getFullPathName() + " could not be replaced: "
                          + DurableFiles::describeError (file->getErrorNumber()) + ".");
            allPlaced = false;
        }
    }

    // Temporaries that could not take their place go with their objects.
    written.clear();
    return allPlaced;
}

int TrackExporter::discardWrittenFiles()
{
    const auto numDiscarded = (int) written.size();
    written.clear();
    return numDiscarded;
}
