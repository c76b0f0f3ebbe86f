/*
 * Tests how analysis data files are located and read. readDataFile fills a float buffer from a
 * plain or enciphered file and reports whether all requested floats were there.
 * resolveDataFilePath chooses between a file's plain name and a hexadecimal name made from its
 * hash. TarvolinDataFileStore writes enciphered containers and recognises their header. The
 * fixture points the resource root at the temporary folder in SetUp and clears the override in
 * TearDown, so getResourceFile paths land there, while ramps of distinct floats and a byte
 * comparison make any lost, shifted or altered value show.
 */
#include "engine/analysis/AnalysisDataFiles.h"
#include "engine/analysis/TarvolinDataFileStore.h"
#include "engine/files/ResourceFiles.h"
#include "support/TemporaryFolder.h"
#include "tools/AnalysisDataContents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
const juce::String windowPath ("./Resources/resources02/sinebell_1024_256.dat");

// Values 0.25, 1.25, 2.25 and so on are exact in float, distinct and never zero, so a zero-filled
// or shifted read cannot match.
std::vector<float> makeRamp (int count)
{
    std::vector<float> values ((size_t) count);

    for (int i = 0; i < count; ++i)
        values[(size_t) i] = 0.25f + (float) i;

    return values;
}

// The alternative name under which a data file may be stored: the 64-bit hash of its file name in
// hexadecimal.
juce::String hexNameOf (const juce::String& fileName)
{
    return juce::String::toHexString ((juce::uint64) fileName.hashCode64());
}

// The bytes of a float array, compared exactly.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // memcmp compares bits, not float values, so -0.0 differs from 0.0 and a NaN equals an
    // identical NaN.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

struct DataFileReadingTest : testing::Test
{
    // While the override is set, getResourceFile resolves under the temporary folder; an empty
    // File removes the override.
    void SetUp() override       { setResourceRootOverride (temp.getFolder()); }
    void TearDown() override    { setResourceRootOverride ({}); }

    juce::File writePlain (const juce::File& file, const std::vector<float>& values)
    {
        // The resource subfolder may not exist yet; createDirectory also succeeds when it does.
        EXPECT_TRUE (file.getParentDirectory().createDirectory());

        // replaceWithData deletes the file for no data.
        if (values.empty())
            EXPECT_TRUE (file.deleteFile() && file.create());
        else
            EXPECT_TRUE (file.replaceWithData (values.data(), values.size() * sizeof (float)));
        return file;
    }

    // Reads count floats into a buffer first filled with a marker, so that
    // values left untouched show.
    std::pair<bool, std::vector<float>> read (const juce::String& path, int count)
    {
        std::vector<float> destination ((size_t) count, -7.0f);
        const auto ok = readDataFile (path, destination.data(), count);
        return { ok, destination };
    }

    TemporaryFolder temp;
};

TEST_F (DataFileReadingTest, PlainFilesOfEverySize)
{
    struct Case
    {
        const char* name;
        int floatsInFile;     // -1: no file
        bool expectComplete;
    };

    // Only a file with at least 1024 floats reads complete; a longer file gives its first 1024.
    const Case table[] = {
        { "exact",   1024, true },
        { "short",   1000, false },
        { "long",    1100, true },
        { "empty",   0,    false },
        { "missing", -1,   false },
    };

    for (const auto& c : table)
    {
        const auto file = getResourceFile (windowPath);
        // All cases share one path, so the previous case's file is removed first.
        file.deleteFile();

        if (c.floatsInFile >= 0)
            writePlain (file, makeRamp (c.floatsInFile));

        const auto [ok, values] = read (resolveDataFilePath (windowPath), 1024);
        EXPECT_EQ (ok, c.expectComplete) << c.name;

        const auto expected = makeRamp (1024);
        // jlimit turns the missing file's -1 into 0 and the long file's 1100 into 1024.
        const auto available = juce::jlimit (0, 1024, c.floatsInFile);

        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (values[(size_t) i], i < available ? expected[(size_t) i] : 0.0f) << c.name << " at " << i;
    }
}

TEST_F (DataFileReadingTest, ReportsWhatItReadOnStandardOutput)
{
    writePlain (getResourceFile (windowPath), makeRamp (1024));

    testing::internal::CaptureStdout();
    // The first read finds 1024 floats, reported as 4096 bytes; the second finds nothing. Each
    // line names only the file, not its folder.
    read (windowPath, 1024);
    read ("./Resources/resources02/none.dat", 4);
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_EQ (output, "Read 4096 bytes from sinebell_1024_256.dat\nSome data from none.dat didn't fit.\n");
}

TEST_F (DataFileReadingTest, FilesAreFoundUnderTheirHexadecimalNames)
{
    const auto plainFile = getResourceFile (windowPath);
    const auto hexFile = plainFile.getSiblingFile (hexNameOf ("sinebell_1024_256.dat"));

    // Neither there: the hexadecimal name is the one to try, and reading fails.
    EXPECT_EQ (resolveDataFilePath (windowPath), hexFile.getFullPathName());
    EXPECT_FALSE (read (resolveDataFilePath (windowPath), 16).first);

    // With the hexadecimal file in place, the path still resolves to it and it reads in full.
    writePlain (hexFile, makeRamp (1024));
    EXPECT_EQ (resolveDataFilePath (windowPath), hexFile.getFullPathName());
    const auto [ok, values] = read (resolveDataFilePath (windowPath), 1024);
    EXPECT_TRUE (ok);
    EXPECT_TRUE (sameBits (values, makeRamp (1024)));

    // The plain name wins when both are there.
    writePlain (plainFile, makeRamp (4));
    EXPECT_EQ (resolveDataFilePath (windowPath), plainFile.getFullPathName());
}

TEST_F (DataFileReadingTest, EncipheredFilesRoundTrip)
{
    // The store is given every data file path. It writes containers and gives each file its name
    // value, which these tests pass as the container's tag.
    const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());

    struct Case
    {
        juce::String relativePath;
        bool underHexName;
        int count;
    };

    // 513 floats do not fill the last block: the container pads it.
    const Case table[] = {
        { windowPath, false, 1024 },
        { "./Resources/resources03/interpVector_44100_1024.dat", false, 513 },
        { "./Resources/resources03/interpVector_48000_1024.dat", true,  513 },
        { "./Resources/resources01/Floor_96000.dat",             true,  17833 },
    };

    for (const auto& c : table)
    {
        auto file = getResourceFile (c.relativePath);

        if (c.underHexName)
            file = file.getSiblingFile (hexNameOf (file.getFileName()));

        const auto plain = makeRamp (c.count);
        ASSERT_TRUE (store.writeEncipheredFile (file, plain.data(), plain.size() * sizeof (float), store.getNameValue (file)));

        // Really enciphered: the floats are not in the file as they are.
        juce::MemoryBlock container;
        ASSERT_TRUE (file.loadFileAsData (container));
        // After the header, the data is padded to a multiple of 8 bytes. 1024 floats make 4096
        // bytes with no padding, 513 floats make 2052 bytes padded to 2056, and 17833 floats make
        // 71332 bytes padded to 71336.
        EXPECT_EQ (container.getSize(), TarvolinDataFileStore::headerSize + (plain.size() * 4 + 7) / 8 * 8);
        EXPECT_NE (std::memcmp (static_cast<const char*> (container.getData()) + TarvolinDataFileStore::headerSize,
                                plain.data(), 64), 0);
        EXPECT_TRUE (store.hasExpectedHeader (file));

        // resolveDataFilePath finds the file under whichever name it was written.
        EXPECT_EQ (resolveDataFilePath (c.relativePath), file.getFullPathName());
        const auto [ok, values] = read (resolveDataFilePath (c.relativePath), c.count);
        EXPECT_TRUE (ok) << c.relativePath;
        EXPECT_TRUE (sameBits (values, plain)) << c.relativePath;

        // The padding is not data: one float more is a short read.
        EXPECT_FALSE (read (resolveDataFilePath (c.relativePath), c.count + 1).first) << c.relativePath;
    }
}

TEST_F (DataFileReadingTest, KeyIsFoundThroughTheHeaderTag)
{
    // A name outside the name table: only the tag leads to the key.
    const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());
    const auto file = temp.getChildFile (juce::String::toHexString (TarvolinDataFileStore::spareTag));
    const auto plain = makeRamp (300);

    ASSERT_TRUE (store.writeEncipheredFile (file, plain.data(), plain.size() * sizeof (float), TarvolinDataFileStore::spareTag));
    // The tag differs from the file's name value, so the key cannot come from the name.
    EXPECT_NE (store.getNameValue (file), TarvolinDataFileStore::spareTag);
    EXPECT_TRUE (store.hasExpectedHeader (file));

    testing::internal::CaptureStdout();
    const auto [ok, values] = read (file.getFullPathName(), 300);
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE (ok);
    EXPECT_TRUE (sameBits (values, plain));
    // The output reports how the key was found.
    EXPECT_TRUE (juce::String (output).contains ("found hash (obscure)"));
}

TEST_F (DataFileReadingTest, ContainersWithoutAKnownKeyAreRefused)
{
    const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());
    const auto plain = makeRamp (256);

    struct Case
    {
        const char* name;
        const char* fileName;
        bool damagePadding;     // else: enciphered with a key the program does not know
    };

    const Case table[] = {
        // The tag matches the name, so the file is taken for a container, but
        // no key is known for either.
        { "unknown key",      "unknown.dat",           false },
        { "damaged padding",  "sinebell_2048_512.dat", true },
    };

    for (const auto& c : table)
    {
        const auto file = temp.getChildFile (c.fileName);
        // The file's own name value is its tag, so the header check accepts the container in both
        // cases.
        const auto tag = store.getNameValue (file);
        juce::MemoryBlock container;

        if (c.damagePadding)
        {
            ASSERT_TRUE (store.writeEncipheredFile (file, plain.data(), plain.size() * 4, tag));
            ASSERT_TRUE (file.loadFileAsData (container));
            container[16 + 2] = 1;   // more padding than data
        }
        else
        {
            // The key given here is one the store does not know.
            container = TarvolinDataFileStore::makeContainer (plain.data(), plain.size() * 4, tag,
                                                              "0123456789abcdef0123456789abcdef01234567");
        }

        ASSERT_TRUE (file.replaceWithData (container.getData(), container.getSize()));
        // The header is still accepted, so the refusal below comes from reading the contents, not
        // from the header check.
        EXPECT_TRUE (store.hasExpectedHeader (file)) << c.name;

        const auto [ok, values] = read (file.getFullPathName(), 256);
        EXPECT_FALSE (ok) << c.name;
        // A refused container leaves zeros in the buffer, not the marker.
        EXPECT_EQ (values, std::vector<float> (256, 0.0f)) << c.name;
    }
}

TEST_F (DataFileReadingTest, HexadecimalNamesRoundTripThroughNameValues)
{
    const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());

    for (const auto& path : getAllAnalysisDataFilePaths())
    {
        const auto file = getResourceFile (path);
        const auto hexFile = file.getSiblingFile (juce::String::toHexString (store.getNameValue (file)));
        // The name value of the hexadecimal name equals that of the plain name, so a file stored
        // under either name carries the same tag.
        EXPECT_EQ (store.getNameValue (hexFile), store.getNameValue (file)) << path;
    }

    // The number of data file paths is pinned at 28.
    EXPECT_EQ (getAllAnalysisDataFilePaths().size(), 28);
}

//==============================================================================
void expectEveryFileBelow (const juce::File& root, bool enciphered)
{
    setResourceRootOverride (root);
    const TarvolinDataFileStore store (getAllAnalysisDataFilePaths());

    for (const auto& rate : analysisDataRates)
    {
        for (auto kind : analysisDataKindsInLoadOrder)
        {
            const auto path = getAnalysisDataFilePath (rate, kind);
            const auto count = getAnalysisDataFloatCount (rate, kind);
            SCOPED_TRACE (path);

            ASSERT_TRUE (getResourceFile (path).existsAsFile());
            EXPECT_EQ (store.hasExpectedHeader (getResourceFile (path)), enciphered);

            std::vector<float> values ((size_t) count);
            EXPECT_TRUE (readDataFile (resolveDataFilePath (path), values.data(), count));
            EXPECT_TRUE (sameBits (values, makeAnalysisDataContents (rate, kind)));

            // Exactly the right size: one float more is missing.
            std::vector<float> oneMore ((size_t) count + 1);
            EXPECT_FALSE (readDataFile (resolveDataFilePath (path), oneMore.data(), count + 1));
        }
    }
}

TEST_F (DataFileReadingTest, TheBuildWritesEveryDataFile)
{
    // The build's folder must hold every data file, all plain.
    expectEveryFileBelow (juce::File (TARVOLIN_BUILD_DIR), false);
}

TEST_F (DataFileReadingTest, TheGeneratorWritesEncipheredFiles)
{
    juce::ChildProcess generator;
    // Runs the generator with --encipher into the temporary folder, waits up to 120 seconds and
    // requires exit code 0 before checking its files.
    ASSERT_TRUE (generator.start (juce::StringArray { TARVOLIN_GENERATOR, "--encipher", temp.getFolder().getFullPathName() }));
    ASSERT_TRUE (generator.waitForProcessToFinish (120000));
    ASSERT_EQ (generator.getExitCode(), 0u);

    expectEveryFileBelow (temp.getFolder(), true);
}
}
