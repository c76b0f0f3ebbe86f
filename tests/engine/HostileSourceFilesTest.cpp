/*
 * Checks that opening damaged or hostile WAV, RF64, AIFF, AIFC, FLAC and Ogg Vorbis files has one
 * of two outcomes: the file is refused with one reported problem, or it is read for the samples it
 * really holds. In neither case may the import allocate what the header claims. Each case writes
 * its bytes into a temporary folder. The fixture's import then builds a Track, creates a source
 * reader, measures the length and reads the left channel, while LargestAllocation records the
 * biggest allocation. The problem report is global state, so it is cleared before and after each
 * test and before every table case.
 */
#include "engine/files/TarvolinProblemReport.h"
#include "engine/files/Utf8Text.h"
#include "engine/model/SourceFiles.h"
#include "engine/model/Track.h"
#include "support/AudioFileBytes.h"
#include "support/LargestAllocation.h"
#include "support/TemporaryFolder.h"
#include "support/TestAudioFiles.h"

#include <gtest/gtest.h>
#include <functional>

namespace
{
using namespace AudioFileBytes;
using Code = TarvolinProblemReport::Code;

// Every file here is a few dozen kilobytes; what opening one allocates stays
// far below what its header may claim (gigabytes).
constexpr std::size_t allocationBound = std::size_t (8) << 20;

struct HostileSourceFilesTest : testing::Test
{
    // The report collects across calls, so clearing it on both sides keeps one test from seeing
    // another's problems.
    void SetUp() override       { TarvolinProblemReport::clear(); }
    void TearDown() override    { TarvolinProblemReport::clear(); }

    /** What importing the file comes to: the track made from it, then the
        job's measuring and reading of its left channel. */
    struct Import
    {
        // Zero when the Track finds no source channels, in which case no reader is made at all.
        int numChannels = 0;
        juce::int64 length = -1;      // -1: refused before reading
        // Compared against the bound only when LargestAllocation::isWatching() is true.
        std::size_t largestAllocation = 0;
    };

    // Follows the job's path: Track first, then reader, length measuring and one full read. The
    // length stays -1 unless the measured length ends as measured and gives a nonzero overview
    // step.
    Import import (const juce::File& file)
    {
        // The watch covers every step below, Track construction included, up to the get() at the
        // end.
        const LargestAllocation watch;
        Import result;
        const auto path = file.getFullPathName();
        Track track (path, 1);
        result.numChannels = track.getNumSourceChannels();

        if (result.numChannels > 0)
        {
            // A null reader leaves the file refused, with length still -1.
            if (auto reader = createSourceReader (path))
            {
                const auto measured = measureSourceLength (*reader, path);

                // The job refuses a track too short to analyse (its problem 9
                // came with the track).
                if (measured.ending == SourceLength::Ending::measured && getOverviewStep (measured.samples) > 0)
                {
                    result.length = measured.samples;
                    // One float per measured sample, because the read must succeed for exactly the
                    // length that measuring reported.
                    std::vector<float> samples ((size_t) result.length);
                    float* destination = samples.data();
                    // The buffer wraps the vector's storage as a single channel, so read() takes
                    // only the reader's left channel (useLeft true, useRight false) and writes
                    // straight into samples.
                    juce::AudioBuffer<float> buffer (&destination, 1, (int) result.length);
                    EXPECT_TRUE (reader->read (&buffer, 0, (int) result.length, 0, true, false));
                }
            }
        }

        result.largestAllocation = watch.get();
        return result;
    }

    // Writes raw bytes as built by the AudioFileBytes helpers, so headers can hold any values at
    // all.
    juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& content)
    {
        const auto file = temp.getChildFile (name);
        write (file, content);
        return file;
    }

    // Writes a real encoded file from the recipe, loads its bytes back, lets damage change them,
    // then writes them over the file. An empty lambda leaves the file exactly as encoded.
    juce::File writeRecipe (const juce::String& name, const TestAudioFiles::Recipe& recipe,
                            const std::function<void (juce::MemoryBlock&)>& damage)
    {
        const auto file = temp.getChildFile (name);
        EXPECT_TRUE (TestAudioFiles::write (file, recipe));
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        damage (content);
        write (file, content);
        return file;
    }

    // Takes the block by value so the caller's block stays whole; setSize keeps only the first
    // size bytes.
    static juce::MemoryBlock cut (juce::MemoryBlock content, size_t size)
    {
        content.setSize (size);
        return content;
    }

    TemporaryFolder temp;
};

// Noise does not compress, so a cut compressed file loses samples.
float noise (int, juce::int64 index)
{
    // Index 1 gives 7919 % 2001 = 1916, minus 1000, so 0.916. Values stay within -1 to 1 in steps
    // of 0.001 and jump widely between neighbours.
    return (float) ((index * 7919) % 2001 - 1000) / 1000.0f;
}

TEST_F (HostileSourceFilesTest, DamagedAndHostileFilesAreRefusedOrReadForWhatTheyHold)
{
    // Mono 16-bit PCM at 44100 Hz; wavData takes frames and bytes per frame, so sound16 is 20000
    // two-byte frames.
    const auto pcm16 = wavFormat (1, 1, 44100, 16);
    const auto sound16 = wavData (20000, 2);

    // An adtl list holding a labl subchunk whose size of 2 is too small for its fields.
    juce::MemoryOutputStream shortLabel;
    shortLabel.write ("adtllabl", 8);
    shortLabel.writeInt (2);
    shortLabel.write ("ab", 2);

    // SSND body whose offset field points far past the chunk, followed by 40000 zero bytes.
    juce::MemoryOutputStream soundOutsideItsChunk;
    soundOutsideItsChunk.writeIntBigEndian (0x7fffff00);
    soundOutsideItsChunk.writeIntBigEndian (0);
    soundOutsideItsChunk.write (juce::MemoryBlock (40000, true).getData(), 40000);

    // A MARK body that counts 100 markers but carries only 20 bytes after the count.
    juce::MemoryOutputStream tooManyMarkers;
    tooManyMarkers.writeShortBigEndian (100);
    tooManyMarkers.write (juce::MemoryBlock (20, true).getData(), 20);

    // 40000 mono two-byte frames. Cutting 40000 bytes off the end leaves 20000 frames, while
    // cutting to 2000 bytes leaves too few to analyse.
    const auto wholeWav = wav ({ pcm16, wavData (40000, 2) });

    struct Case
    {
        const char* name;
        std::function<juce::File()> make;
        int problem;               // -1: none
        // 0 is checked as at least Track::overviewSize and below 80000, for files whose exact
        // decoded length the test does not fix.
        juce::int64 length;        // -1: refused; 0: read, any length below the header's
    };

    // In the RF64 cases the data chunk's 32-bit size is 0xffffffff, as RF64 files have it, so the
    // 64-bit sizes from rf64Sizes are the ones that count.
    const Case cases[] = {
        // Sound files of every kind the checks look at go through untouched.
        { "sound WAV", [&] { return writeBytes ("a.wav", wav ({ pcm16, sound16 })); }, -1, 20000 },
        { "sound 3-channel float WAV", [&] { return writeBytes ("b.wav", wav ({ wavFormat (0xfffe, 3, 48000, 32, true), wavData (20000, 12) })); }, -1, 20000 },
        { "sound RF64", [&] { return writeBytes ("c.wav", wav ({ rf64Sizes (40048, 40000), pcm16, wavData (20000, 2, 0xffffffffu) }, "RF64")); }, -1, 20000 },
        { "sound AIFF", [&] { return writeBytes ("d.aif", aiff ({ aiffCommon (2, 20000, 24, 44100.0), aiffSound (20000, 6) })); }, -1, 20000 },
        { "sound AIFC little-endian", [&] { return writeBytes ("e.aif", aiff ({ aiffCommon (1, 20000, 16, 48000.0, "sowt"), aiffSound (20000, 2) }, "AIFC")); }, -1, 20000 },
        { "sound FLAC", [&] { return writeRecipe ("f.flac", { 1, 44100.0, 16, 20000 }, [] (auto&) {}); }, -1, 20000 },
        // The encoder rounds the length up to its last block.
        { "sound Ogg Vorbis", [&] { return writeRecipe ("g.ogg", { 1, 44100.0, 16, 20000 }, [] (auto&) {}); }, -1, 0 },

        // Headers that would make the framework's readers allocate, read or
        // loop beyond the file.
        { "WAV bext chunk of 4 GiB in 50 bytes", [&] { return writeBytes ("h.wav", wav ({ pcm16, chunk ("bext", juce::MemoryBlock (6, true), 0xffffffffu) })); }, 3, -1 },
        { "AIFF frame of 2 x 24000 bits", [&] { return writeBytes ("i.aif", aiff ({ aiffCommon (2, 10, 24000, 44100.0), aiffSound (1, 6) })); }, 3, -1 },
        { "WAV of 12-bit samples", [&] { return writeBytes ("j.wav", wav ({ wavFormat (1, 1, 44100, 12), sound16 })); }, 3, -1 },
        { "WAV of 16-bit floats", [&] { return writeBytes ("k.wav", wav ({ wavFormat (3, 1, 44100, 16), sound16 })); }, 3, -1 },
        { "WAV without channels", [&] { return writeBytes ("l.wav", wav ({ wavFormat (1, 0, 44100, 16), sound16 })); }, 3, -1 },
        { "WAV of 1000 channels", [&] { return writeBytes ("m.wav", wav ({ wavFormat (1, 1000, 44100, 16), wavData (20, 2000) })); }, 3, -1 },
        { "WAV of mu-law samples", [&] { return writeBytes ("n.wav", wav ({ wavFormat (7, 1, 44100, 8), wavData (20000, 1) })); }, 3, -1 },
        { "WAV at a negative rate", [&] { return writeBytes ("o.wav", wav ({ wavFormat (1, 1, -44100, 16), sound16 })); }, 3, -1 },
        { "WAV format chunk cut short", [&] { return writeBytes ("p.wav", wav ({ chunk ("fmt ", juce::MemoryBlock (10, true)), sound16 })); }, 3, -1 },
        { "WAV list chunk past the end", [&] { return writeBytes ("q.wav", wav ({ pcm16, sound16, chunk ("LIST", bytes ("INFO", 4), 0x7ffffff0u) })); }, 3, -1 },
        { "WAV label shorter than its fields", [&] { return writeBytes ("r.wav", wav ({ pcm16, chunk ("LIST", shortLabel.getMemoryBlock()), sound16 })); }, 3, -1 },
        { "WAV XML metadata not UTF-8", [&] { return writeBytes ("s.wav", wav ({ pcm16, chunk ("iXML", bytes ("<a>\xbb\xfa</a>", 9)), sound16 })); }, 3, -1 },
        { "RF64 of a negative data size", [&] { return writeBytes ("t.wav", wav ({ rf64Sizes (40048, -40000), pcm16, wavData (20000, 2, 0xffffffffu) }, "RF64")); }, 3, -1 },
        { "AIFF frames without sound data", [&] { return writeBytes ("u.aif", aiff ({ aiffCommon (1, 1 << 30, 16, 44100.0) })); }, 3, -1 },
        { "AIFF sound data outside its chunk", [&] { return writeBytes ("v.aif", aiff ({ aiffCommon (1, 20000, 16, 44100.0), chunk ("SSND", soundOutsideItsChunk.getMemoryBlock()) })); }, 3, -1 },
        { "AIFC compressed", [&] { return writeBytes ("w.aif", aiff ({ aiffCommon (1, 20000, 16, 44100.0, "ima4"), aiffSound (20000, 2) }, "AIFC")); }, 3, -1 },
        { "AIFF markers past their chunk", [&] { return writeBytes ("x.aif", aiff ({ aiffCommon (1, 20000, 16, 44100.0), chunk ("MARK", tooManyMarkers.getMemoryBlock()), aiffSound (20000, 2) })); }, 3, -1 },

        // Sample data that ends before its header says: read for what it has.
        { "WAV cut in its data", [&] { return writeBytes ("y.wav", cut (wholeWav, wholeWav.getSize() - 40000)); }, 6, 20000 },
        { "WAV cut to too little", [&] { return writeBytes ("z.wav", cut (wholeWav, 2000)); }, 9, -1 },
        { "RF64 claiming 2^62 bytes of data", [&] { return writeBytes ("A.wav", wav ({ rf64Sizes (40048, std::int64_t (1) << 62), pcm16, wavData (20000, 2, 0xffffffffu) }, "RF64")); }, 6, 20000 },
        { "AIFF sound chunk claiming 4 GiB", [&] { return writeBytes ("B.aif", aiff ({ aiffCommon (1, 0x7fffffff, 16, 44100.0), aiffSound (20000, 2, 0, 0xfffffff0u) })); }, 6, 20000 },
        { "FLAC claiming 2^31 samples", [&] { return writeRecipe ("C.flac", { 1, 44100.0, 16, 20000 }, [] (auto& b) { setFlacTotalSamples (b, std::uint64_t (1) << 31); }); }, 6, 20000 },
        { "FLAC cut in half", [&] { return writeRecipe ("D.flac", { 1, 44100.0, 16, 80000, noise }, [] (auto& b) { b.setSize (b.getSize() / 2); }); }, 6, 0 },
        // An Ogg stream's length is taken from its last whole page, but not
        // beyond what its pages decode to.
        { "Ogg Vorbis whose last page claims 2^40 samples", [&] { return writeRecipe ("E.ogg", { 1, 44100.0, 16, 20000 }, [] (auto& b) { EXPECT_TRUE (setOggLastGranulePosition (b, std::uint64_t (1) << 40)); }); }, -1, 0 },
        { "Ogg Vorbis cut in its pages", [&] { return writeRecipe ("F.ogg", { 1, 44100.0, 16, 80000, noise }, [] (auto& b) { b.setSize (b.getSize() * 3 / 4); }); }, -1, 0 },
    };

    // Each case starts from an empty report, so the expected code must list exactly this file,
    // followed by CRLF.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TarvolinProblemReport::clear();
        const auto file = c.make();
        const auto imported = import (file);

        // When no problem is expected, the unreadable-file list is printed on failure to show
        // which file was reported.
        if (c.problem < 0)
            EXPECT_FALSE (TarvolinProblemReport::hasProblems()) << TarvolinProblemReport::getFilesWithCode (Code::unreadableFile);
        else
            EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (static_cast<Code> (c.problem)), file.getFullPathName() + "\r\n");

        if (c.length < 0)
            EXPECT_EQ (imported.length, -1);
        else if (c.length == 0)
            EXPECT_TRUE (imported.length >= Track::overviewSize && imported.length < 80000) << imported.length;
        else
            EXPECT_EQ (imported.length, c.length);

        // Where the watch is not active, the allocation is not compared at all.
        if (LargestAllocation::isWatching())
        {
            EXPECT_LT (imported.largestAllocation, allocationBound);
        }
    }
}

TEST_F (HostileSourceFilesTest, ATrackLongerThanTheMachineCanHoldIsRefusedBeforeAnythingIsAllocated)
{
    // An RF64 file of 8-bit samples, one more than this machine may hold, as a
    // sparse file: its size costs no disk.
    const auto samples = getMaxTrackSamples() + 1;
    // The ds64 sizes claim the full sample count plus 100 bytes for the file, and the data chunk's
    // own size field is 0xffffffff, so the 64-bit size applies.
    const auto header = wav ({ rf64Sizes ((std::uint64_t) samples + 100, samples), wavFormat (1, 1, 44100, 8),
                               chunk ("data", {}, 0xffffffffu) }, "RF64");
    const auto file = temp.getChildFile ("huge.wav");

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.write (header.getData(), header.getSize());

        // Seeking past the end and truncating there sets the file's length without writing the
        // samples. A file system that cannot do this skips the test rather than failing it.
        if (! out.setPosition ((juce::int64) header.getSize() + samples) || out.truncate().failed())
            GTEST_SKIP() << "this file system makes no file of " << samples << " bytes";
    }

    // The stream was closed at the end of the block above, so the file is complete before it is
    // imported.
    const auto imported = import (file);
    // The track still sees one channel; the refusal comes afterwards, so the length stays -1 and
    // the file is listed under unreadableFile.
    EXPECT_EQ (imported.numChannels, 1);
    EXPECT_EQ (imported.length, -1);
    EXPECT_EQ (TarvolinProblemReport::getFilesWithCode (Code::unreadableFile), file.getFullPathName() + "\r\n");

    if (LargestAllocation::isWatching())
    {
        EXPECT_LT (imported.largestAllocation, allocationBound);
    }
}

TEST_F (HostileSourceFilesTest, MetadataTextIsValidWhateverTheFileHolds)
{
    // Latin-1 where UTF-8 belongs, as older programs write their tags.
    juce::MemoryOutputStream info;
    // An INFO list with one IART subchunk whose size, little-endian as RIFF has it, is 8. It holds
    // a Latin-1 byte and a terminating zero.
    info.write ("INFOIART", 8);
    info.writeInt (8);
    info.write ("Dr\xfcmmer\0", 8);
    const auto file = writeBytes ("tags.wav", wav ({ wavFormat (1, 1, 44100, 16), chunk ("LIST", info.getMemoryBlock()), wavData (20000, 2) }));

    const auto reader = createSourceReader (file.getFullPathName());
    ASSERT_NE (reader, nullptr);
    // Latin-1 text is converted, not reported as a problem.
    EXPECT_FALSE (TarvolinProblemReport::hasProblems());

    // Every key and value must be valid UTF-8, not only the artist.
    for (int i = 0; i < reader->metadataValues.size(); ++i)
    {
        EXPECT_TRUE (Utf8Text::isValid (reader->metadataValues.getAllKeys()[i]));
        EXPECT_TRUE (Utf8Text::isValid (reader->metadataValues.getAllValues()[i]));
    }

    // The Latin-1 byte must come back as its two-byte UTF-8 form.
    EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::riffInfoArtist], juce::String (juce::CharPointer_UTF8 ("Dr\xc3\xbcmmer")));
}
}
