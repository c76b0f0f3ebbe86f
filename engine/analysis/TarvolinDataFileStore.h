#pragma once

#include <juce_core/juce_core.h>
#include <unordered_map>
#include <vector>

/**
    The names of the analysis data files (given by whoever makes the store)
    and the key texts of their enciphered form, and the deciphering (and, for delivery, the enciphering) of the
    container:

        bytes 0..7    u64 tag: the file's name value
        bytes 8..15   u64 check word: a hash of the plain data (not needed to read)
        bytes 16..23  u64 number of zero bytes that pad the plain data to whole blocks
        bytes 24..    the plain data, enciphered with BlowFish in blocks of 8
                      bytes (two little-endian 32-bit words each)

    A file's name value is its name (last path component) read as hexadecimal
    digits when that is the value of a known data file (so the files may be
    delivered under such names), else the 64-bit hash of its name.

    A reader builds a store of its own for each file and drops it after; a
    store is not shared between threads.
*/
class TarvolinDataFileStore
{
public:
    /** Builds the tables for these data files (paths or names; the last path
        component is the file's name), e.g. getAllAnalysisDataFilePaths(). */
    explicit TarvolinDataFileStore (const juce::StringArray& dataFileNames);

    /** Fills the name table (the data files) and the key table (their name
        values and one spare tag). */
    void buildFileTable (const juce::StringArray& dataFileNames);

    /** The name value of a file (see above). */
    juce::uint64 getNameValue (const juce::File& file) const;

    /** True when the file's first eight bytes, little-endian, equal its name
        value or its name read as hexadecimal digits. */
    bool hasExpectedHeader (const juce::File& file) const;

    /** The key text of a file: the one for its name value, else the one for
        its header tag; empty when neither is known. */
    juce::String getFileKey (const juce::File& file) const;

    /** Adds a file to the list of one reading step. */
    void addFile (const juce::File& file);

    /** Deciphers every listed file whose header is as expected into the
        memory block, one after another. True when none of them failed. */
    bool processFiles();

    /** The deciphered data of the last processFiles. */
    const juce::MemoryBlock& getData() const noexcept     { return data; }

    /** True when listed file index could not be deciphered. */
    bool hasFailed (int index) const;

    /** Writes plain data as a container with this tag, enciphered with the key
        text the key table holds for the tag. False when the tag has no key or
        the file could not be written. */
    bool writeEncipheredFile (const juce::File& target, const void* plainData, size_t numBytes, juce::uint64 tag) const;

    /** A container of the plain data with this tag and key text. */
    static juce::MemoryBlock makeContainer (const void* plainData, size_t numBytes,
                                            juce::uint64 tag, const juce::String& keyText);

    /** A tag with a key but no data file name: for a file delivered under the
        hexadecimal name of this tag, whose key is then found through its header. */
    static constexpr juce::uint64 spareTag = 0x5472766c6e303239ULL;

    static constexpr size_t headerSize = 24;

private:
    bool decipherFiles();
    bool decipherFile (const juce::File& file, juce::MemoryOutputStream& output) const;
    static juce::uint64 readHeaderTag (const juce::File& file, bool& ok);

    std::unordered_map<juce::uint64, juce::String> nameTable, keyTable;
    juce::Array<juce::File> files;
    std::vector<bool> failed;
    juce::MemoryBlock data;

    JUCE_DECLARE_NON_COPYABLE (TarvolinDataFileStore)
};
