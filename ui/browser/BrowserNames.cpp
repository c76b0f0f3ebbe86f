/*
 * Holds the browser's text helpers. The display name reuses the export file naming with its last
 * argument false. The last path component is split on both separators. Storable names are trimmed
 * by UTF-8 byte count to the group storage limit.
 */
#include "BrowserNames.h"
#include "engine/export/ExportFileNaming.h"
#include "engine/model/Track.h"
#include "engine/storage/GroupStorageLayout.h"

namespace BrowserNames
{

juce::String getTrackDisplayName (const Track& track)
{
    return getExportFileName (track.getPath(), track.getNumSourceChannels(), track.getSourceChannel(), false);
}

juce::String getLastPathComponent (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false)
               .fromLastOccurrenceOf ("\\", false, false);
}

juce::String limitToStorableName (const juce::String& name)
{
    // When the whole name fits, it is returned as it is, without walking the characters.
    if ((std::uint64_t) name.getNumBytesAsUTF8() <= GroupStorageLayout::maxNameBytes)
        return name;

    std::uint64_t bytes = 0;
    auto text = name.getCharPointer();
    const auto start = text;

    // Sums each character's UTF-8 length and stops before the first one that would pass the limit,
    // so a multi-byte character is never cut in half. With a limit of 4, "aé€" takes 1 + 2 bytes,
    // the € would need 3 more, and the result is "aé".
    while (! text.isEmpty())
    {
        const auto next = (std::uint64_t) juce::CharPointer_UTF8::getBytesRequiredFor (*text);

        if (bytes + next > GroupStorageLayout::maxNameBytes)
            break;

        bytes += next;
        ++text;
    }

    return juce::String (start, text);
}

}
