/*
 * Maps data file names to 64-bit name values and BlowFish key texts, and converts between plain
 * data and the container with its 24-byte header. The constructor fills both tables. A reader then
 * lists files with addFile, calls processFiles, and reads the joined plain data and the failure of
 * each file. For each listed file, a header tag that matches the file's name gates deciphering.
 * The key comes from the name value, else from the header tag, and the padding count in the header
 * trims the last block. makeContainer runs the same block layout in reverse.
 */
#include "engine/analysis/TarvolinDataFileStore.h"
#include "engine/files/Diagnostics.h"

#include <juce_cryptography/juce_cryptography.h>
#include <cstring>

namespace
{
    // The key texts are derived from the name values rather than listed, so
    // that they appear nowhere as text; 40 hexadecimal digits each.
    juce::String deriveKeyText (juce::uint64 value)
    {
        // The same value always gives the same key text, so reader and writer agree without any
        // key being stored.
        const auto seed = "Tarvolin analysis data " + juce::String::toHexString (value);
        return juce::SHA256 (seed.toRawUTF8(), seed.getNumBytesAsUTF8()).toHexString().substring (0, 40);
    }

    // makeContainer and decipherFile both build their cipher here, so both use the same 41-byte
    // key: 40 digits plus the terminator.
    juce::BlowFish makeCipher (const juce::String& keyText)
    {
        // The terminating zero is part of the key.
        return juce::BlowFish (keyText.toRawUTF8(), (int) keyText.getNumBytesAsUTF8() + 1);
    }

    // Stores the lowest byte first, so 0x11223344 becomes 44 33 22 11, the order littleEndianInt
    // reads back.
    void writeLittleEndian (juce::uint32 value, juce::uint8* destination) noexcept
    {
        for (int i = 0; i < 4; ++i)
            destination[i] = (juce::uint8) (value >> (8 * i));
    }

    juce::uint64 computeCheckWord (const void* plainData, size_t numBytes)
    {
        // FNV-1a.
        juce::uint64 hash = 0xcbf29ce484222325ULL;

        for (size_t i = 0; i < numBytes; ++i)
            hash = (hash ^ static_cast<const juce::uint8*> (plainData)[i]) * 0x100000001b3ULL;

        return hash;
    }
}

TarvolinDataFileStore::TarvolinDataFileStore (const juce::StringArray& dataFileNames)
{
    buildFileTable (dataFileNames);
}

// Clearing first makes a second call replace the tables rather than add to them; a name listed
// twice gives the same value and one entry.
void TarvolinDataFileStore::buildFileTable (const juce::StringArray& dataFileNames)
{
    nameTable.clear();
    keyTable.clear();

    for (const auto& path : dataFileNames)
    {
        // Only the last path component counts, so a path and a bare name of the same file give the
        // same value.
        const auto name = path.fromLastOccurrenceOf ("/", false, false);
        const auto value = (juce::uint64) name.hashCode64();
        nameTable[value] = name;
        keyTable[value] = deriveKeyText (value);
    }

    // The spare tag gets a key but no name entry, so getNameValue never returns it for a file
    // name; its key is reached only through a header tag.
    keyTable[spareTag] = deriveKeyText (spareTag);
}

juce::uint64 TarvolinDataFileStore::getNameValue (const juce::File& file) const
{
    const auto name = file.getFileName();
    const auto hexValue = (juce::uint64) name.getHexValue64();

    // The hexadecimal reading is taken only when it is the value of a listed data file; any other
    // name falls back to its hash.
    if (nameTable.count (hexValue) != 0)
        return hexValue;

    return (juce::uint64) name.hashCode64();
}

juce::uint64 TarvolinDataFileStore::readHeaderTag (const juce::File& file, bool& ok)
{
    juce::FileInputStream input (file);
    // A file shorter than the 8-byte tag reports not ok and a tag of 0.
    ok = input.openedOk() && input.getTotalLength() >= 8;
    return ok ? (juce::uint64) input.readInt64() : 0;
}

bool TarvolinDataFileStore::hasExpectedHeader (const juce::File& file) const
{
    bool ok = false;
    const auto tag = readHeaderTag (file, ok);

    // The second comparison accepts a file named by the hexadecimal digits of a tag that has no
    // name entry, such as the spare tag.
    return ok && (tag == getNameValue (file) || tag == (juce::uint64) file.getFileName().getHexValue64());
}

juce::String TarvolinDataFileStore::getFileKey (const juce::File& file) const
{
    // The name value is tried first; the header tag is read only when the name value has no key.
    if (const auto entry = keyTable.find (getNameValue (file)); entry != keyTable.end())
    {
        printDiagnostic ("found hash");
        return entry->second;
    }

    bool ok = false;
    const auto tag = readHeaderTag (file, ok);

    // ok is tested together with the lookup, so a short file, whose tag reads as 0, finds no key.
    if (const auto entry = keyTable.find (tag); ok && entry != keyTable.end())
    {
        printDiagnostic ("found hash (obscure)");
        return entry->second;
    }

    // Deciphering with any other key would only give meaningless floats.
    printDiagnostic ("No key for " + file.getFileName());
    return {};
}

void TarvolinDataFileStore::addFile (const juce::File& file)
{
    // files and failed grow together, so an index into one is valid for the other.
    files.add (file);
    failed.push_back (false);
}

bool TarvolinDataFileStore::processFiles()
{
    return decipherFiles();
}

bool TarvolinDataFileStore::hasFailed (int index) const
{
    // An index outside the list reads as not failed rather than reading out of range.
    return juce::isPositiveAndBelow (index, (int) failed.size()) && failed[(size_t) index];
}

bool TarvolinDataFileStore::decipherFiles()
{
    // Earlier output is dropped, so getData holds only the files of this call.
    data.reset();
    bool allDeciphered = true;

    {
        // Trims the block to what was written when it goes.
        juce::MemoryOutputStream output (data, false);

        for (int i = 0; i < files.size(); ++i)
        {
            // Files without the expected header are passed over and do not count against the
            // result.
            if (! hasExpectedHeader (files[i]))
                continue;

            // Deciphered files are appended one after another in list order, with nothing marking
            // where one ends.
            failed[(size_t) i] = ! decipherFile (files[i], output);
            allDeciphered = allDeciphered && ! failed[(size_t) i];
        }
    }

    return allDeciphered;
}

bool TarvolinDataFileStore::decipherFile (const juce::File& file, juce::MemoryOutputStream& output) const
{
    const auto keyText = getFileKey (file);

    if (keyText.isEmpty())
        return false;

    juce::MemoryBlock container;

    // A file shorter than the header cannot hold a tag, a check word and a padding count.
    if (! file.loadFileAsData (container) || container.getSize() < headerSize)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (container.getData());
    const auto cipherSize = container.getSize() - headerSize;
    // Rounds the enciphered part up to whole 8-byte blocks; 13 bytes give 16.
    const auto paddedSize = (cipherSize + 7) / 8 * 8;
    const auto padding = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + 16);

    // A padding count larger than the data is rejected, which keeps the later subtraction from
    // wrapping.
    if (padding > paddedSize)
        return false;

    const auto cipher = makeCipher (keyText);
    // Sized to whole blocks, so the two 4-byte writes of the last block stay inside it.
    std::vector<juce::uint8> plain (paddedSize);

    for (size_t offset = 0; offset < cipherSize; offset += 8)
    {
        // A last block shorter than 8 bytes is completed with zeros.
        juce::uint8 block[8] = {};
        std::memcpy (block, bytes + headerSize + offset, juce::jmin ((size_t) 8, cipherSize - offset));

        auto first = juce::ByteOrder::littleEndianInt (block);
        auto second = juce::ByteOrder::littleEndianInt (block + 4);
        cipher.decrypt (first, second);

        writeLittleEndian (first, plain.data() + offset);
        writeLittleEndian (second, plain.data() + offset + 4);
    }

    // Removes the zero bytes makeContainer added: 16 padded bytes with a count of 3 give 13 bytes
    // of plain data.
    const auto plainSize = paddedSize - (size_t) padding;
    // An empty plain part succeeds without a write.
    return plainSize == 0 || output.write (plain.data(), plainSize);
}

bool TarvolinDataFileStore::writeEncipheredFile (const juce::File& target, const void* plainData,
                                                 size_t numBytes, juce::uint64 tag) const
{
    // Only tags in the key table, meaning the listed names' values and the spare tag, can be
    // written.
    const auto entry = keyTable.find (tag);

    if (entry == keyTable.end())
        return false;

    const auto container = makeContainer (plainData, numBytes, tag, entry->second);
    // The parent folder is created first so that replaceWithData has a place to write.
    return target.getParentDirectory().createDirectory() && target.replaceWithData (container.getData(), container.getSize());
}

juce::MemoryBlock TarvolinDataFileStore::makeContainer (const void* plainData, size_t numBytes,
                                                        juce::uint64 tag, const juce::String& keyText)
{
    // The zero bytes needed to reach a multiple of 8: 13 bytes give (8 - 5) % 8 = 3, and 16 bytes
    // give 0.
    const auto padding = (8 - numBytes % 8) % 8;

    // Reserves the header plus the padded data, so the block does not have to grow while it is
    // filled.
    juce::MemoryOutputStream output (headerSize + numBytes + padding);
    // MemoryOutputStream writes these little-endian, the order in which decipherFile reads the
    // padding count.
    output.writeInt64 ((juce::int64) tag);
    output.writeInt64 ((juce::int64) computeCheckWord (plainData, numBytes));
    output.writeInt64 ((juce::int64) padding);

    const auto cipher = makeCipher (keyText);
    const auto* bytes = static_cast<const juce::uint8*> (plainData);

    for (size_t offset = 0; offset < numBytes; offset += 8)
    {
        juce::uint8 block[8] = {};
        // A short last block is filled with zeros, which are the bytes the padding count later
        // removes.
        std::memcpy (block, bytes + offset, juce::jmin ((size_t) 8, numBytes - offset));

        auto first = juce::ByteOrder::littleEndianInt (block);
        auto second = juce::ByteOrder::littleEndianInt (block + 4);
        cipher.encrypt (first, second);

        // Each word goes out little-endian, the order in which decipherFile reads it back.
        output.writeInt ((int) first);
        output.writeInt ((int) second);
    }

    return output.getMemoryBlock();
}
