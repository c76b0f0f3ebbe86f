/*
 * Tests how an export file is named from a track's stored source path. The name is the last path
 * component without its extension, then _L or _R for a channel of a multi-channel source, then
 * _Processed for a processed track, then the extension. makeStoredTrack builds the Track from a
 * TrackRecord, so the name comes from the fields a stored track carries. Further tests cover
 * isAiffExportFile, stored paths with .. parts, mixed separators or control characters, and
 * folders that are not full paths.
 */
#include "engine/export/ExportFileNaming.h"
#include "engine/model/Track.h"

#include <gtest/gtest.h>

namespace
{
// The channel fields are stored unsigned and processed as 0 or 1; no other track properties are
// given.
std::unique_ptr<Track> makeStoredTrack (const juce::String& path, int numSourceChannels, int sourceChannel, bool processed)
{
    TrackRecord record;
    record.numSourceChannels = (std::uint32_t) numSourceChannels;
    record.sourceChannel = (std::uint32_t) sourceChannel;
    record.processed = processed ? 1 : 0;
    return std::make_unique<Track> (path, record, juce::StringPairArray());
}

const juce::File folder ("/exports/drums");

TEST (ExportFileNaming, NameTableOfChannelsProcessingAndExtensions)
{
    struct Channels { int numSourceChannels, sourceChannel; const char* suffix; };
    const Channels channelCases[] = { { 1, 1, "" },     // mono
                                      { 0, 1, "" },     // unreadable source: no channel count
                                      { 2, 1, "_L" },
                                      { 2, 2, "_R" },
                                      { 6, 3, "_R" } }; // any channel but the first of a wider source

    struct Extension { const char* text; bool aiff; };
    // AIFF detection ignores case and accepts .aif and .aiff; .caf keeps its extension but is not
    // AIFF.
    const Extension extensions[] = { { ".wav", false }, { ".WAV", false }, { ".aif", true },
                                     { ".aiff", true }, { ".AIF", true }, { ".caf", false } };

    for (auto& channels : channelCases)
        for (bool processed : { false, true })
            for (auto& extension : extensions)
            {
                // The space in the folder and in the base name checks that only the last component
                // is used and that spaces survive.
                const juce::String source = juce::String ("/takes/Song 2/OH Room") + extension.text;
                const auto expected = juce::String ("OH Room") + channels.suffix + (processed ? "_Processed" : "") + extension.text;
                SCOPED_TRACE (source + " channels " + juce::String (channels.numSourceChannels) + "/"
                              + juce::String (channels.sourceChannel) + (processed ? " processed" : ""));

                auto track = makeStoredTrack (source, channels.numSourceChannels, channels.sourceChannel, processed);
                const auto file = getExportFile (folder.getFullPathName(), *track);

                EXPECT_EQ (file, folder.getChildFile (expected));
                EXPECT_EQ (isAiffExportFile (file), extension.aiff);
            }
}

TEST (ExportFileNaming, ExamplesOfTheRule)
{
    // Backslash paths split like forward-slash ones, and only the last dot starts the extension,
    // so kick.take2 keeps its inner dot.
    EXPECT_EQ (getExportFileName ("D:\\Takes\\Kick In.wav", 1, 1, true), "Kick In_Processed.wav");
    EXPECT_EQ (getExportFileName ("D:\\Takes\\OH.aif", 2, 2, true), "OH_R_Processed.aif");
    EXPECT_EQ (getExportFileName ("D:\\Takes\\OH.aif", 2, 2, false), "OH_R.aif");
    EXPECT_EQ (getExportFileName ("/takes/kick.take2.wav", 1, 1, true), "kick.take2_Processed.wav");
}

TEST (ExportFileNaming, HostileStoredPathsStayInsideTheFolder)
{
    struct Case { const char* storedPath; const char* plainName; const char* processedName; };
    // Each case must land directly in the export folder with only the last component kept. A dot
    // in a folder name is no extension, and tabs and control characters become underscores. When
    // the last component is .., . or nothing, the plain name has Track put in front, while the
    // processed name gets only the suffix and any dot.
    const Case cases[] = {
        { "../../etc/passwd",                  "passwd",       "passwd_Processed" },
        { "/takes/../../../etc/cron.d/job",    "job",          "job_Processed" },
        { "..\\..\\Windows\\System32\\kick.wav", "kick.wav",   "kick_Processed.wav" },
        { "C:\\Takes.old\\Kick In",            "Kick In",      "Kick In_Processed" },     // dotted folder, no extension
        { "/takes.v2/snare",                   "snare",        "snare_Processed" },
        { "/takes/mixed\\..\\..\\x.aif",       "x.aif",        "x_Processed.aif" },
        { "..",                                "Track..",      "._Processed." },
        { "/takes/..",                         "Track..",      "._Processed." },
        { "\\\\server\\share\\.",              "Track.",       "_Processed." },
        { "/takes/",                           "Track",        "_Processed" },
        { "",                                  "Track",        "_Processed" },
        { "/takes/kick\t\x01.wav",             "kick__.wav",   "kick___Processed.wav" },
    };

    for (auto& c : cases)
    {
        for (bool processed : { false, true })
        {
            SCOPED_TRACE (juce::String (c.storedPath) + (processed ? " processed" : ""));
            auto track = makeStoredTrack (c.storedPath, 1, 1, processed);
            const auto file = getExportFile (folder.getFullPathName(), *track);

            // Comparing the parent means no stored path may move the file up or into a subfolder.
            EXPECT_EQ (file.getParentDirectory(), folder);
            EXPECT_EQ (file.getFileName(), processed ? c.processedName : c.plainName);
        }
    }
}

TEST (ExportFileNaming, AFolderThatIsNoFullPathGivesNoFile)
{
    auto track = makeStoredTrack ("/takes/kick.wav", 1, 1, true);

    // An empty or relative folder gives an empty File; a trailing slash is accepted.
    EXPECT_EQ (getExportFile ("", *track), juce::File());
    EXPECT_EQ (getExportFile ("exports", *track), juce::File());
    EXPECT_EQ (getExportFile ("/exports/", *track), juce::File ("/exports/kick_Processed.wav"));
}
}
