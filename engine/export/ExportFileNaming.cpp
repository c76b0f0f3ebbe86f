#include "engine/export/ExportFileNaming.h"
#include "engine/model/Track.h"

namespace
{
    // Stored paths may come from either kind of system, so both separators end a folder.
    juce::String lastPathComponent (const juce::String& path)
    {
        return path.fromLastOccurrenceOf ("/", false, false)
                   .fromLastOccurrenceOf ("\\", false, false);
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String result;

        for (auto c : text)
            result += (c < 32 || c == 127) ? juce::juce_wchar ('_') : c;

        return result;
    }
}

juce::String getExportFileName (const juce::String& sourcePath, int numSourceChannels,
                                int sourceChannel, bool processed)
{
    const auto component = lastPathComponent (sourcePath);
    const auto dot = component.lastIndexOfChar ('.');
    const auto name = dot < 0 ? component : component.substring (0, dot);
    const auto extension = dot < 0 ? juce::String() : component.substring (dot);

    juce::String suffix;

    if (numSourceChannels > 1)
        suffix = sourceChannel == 1 ? "_L" : "_R";

    auto fileName = withoutControlCharacters (name + suffix + (processed ? "_Processed" : "") + extension);

    // "", "." and ".." name the folder itself or its parent, never a file in it.
    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        fileName = "Track" + fileName;

    return fileName;
}

juce::File getExportFile (const juce::String& folder, const Track& track)
{
    if (! juce::File::isAbsolutePath (folder))
        return {};

    const juce::File folderFile (folder);
    const auto file = folderFile.getChildFile (getExportFileName (track.getPath(), track.getNumSourceChannels(),
                                                                  track.getSourceChannel(), track.isProcessed()));

    // The name holds no separator and is no "." or "..", so this always holds;
    // checked anyway because the name comes from a file that may be crafted.
    if (file.getParentDirectory() != folderFile)
        return {};

    return file;
}

bool isAiffExportFile (const juce::File& exportFile)
{
    const auto extension = exportFile.getFileExtension();
    return extension.equalsIgnoreCase (".aif") || extension.equalsIgnoreCase (".aiff");
}
