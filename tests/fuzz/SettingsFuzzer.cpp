// The settings file as the workspace opens it at start-up: damaged text
// replaced, the keyword lists (parsed into the table that guesses drum types)
// and the folder settings read, then everything written back and read again,
// which must give the same values. The input read as one keyword list, too.

#include "FuzzScratchFile.h"
#include "engine/files/Utf8Text.h"
#include "workspace/SettingsText.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& file)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;   // saved only when asked
        auto settings = SettingsText::openSettingsFile (file, options, TarvolinTrackAbbreviations::getDefaultKeywordSettings());

        // Nothing damaged is left for anyone to read.
        for (const auto* texts : { &settings->getAllProperties().getAllKeys(), &settings->getAllProperties().getAllValues() })
            for (const auto& text : *texts)
                if (SettingsText::isDamagedText (text))
                    __builtin_trap();

        return settings;
    }

    void failRoundTrip (const char* what, const juce::String& before, const juce::String& after)
    {
        std::fprintf (stderr, "%s did not come back as written:\n  [%s]\n  [%s]\n", what,
                      before.toRawUTF8(), after.toRawUTF8());
        std::abort();
    }

    constexpr DrumType allTypes[] { DrumType::kick, DrumType::snare, DrumType::hiHat, DrumType::highTom,
                                    DrumType::lowTom, DrumType::floorTom, DrumType::overhead, DrumType::other };
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (Utf8Text::isValid (data, size))
    {
        DrumKeywordTable table;
        table.addKeywordList (Utf8Text::fromBytes (data, size), DrumType::kick);
        table.guessDrumType ("/a/Kick In.wav");
    }

    const auto file = FuzzScratchFile::write ("tarvolin.config", data, size);

    TarvolinTrackAbbreviations abbreviations;
    TarvolinSettings folders;

    {
        auto settings = openSettings (file);
        abbreviations.loadOrStoreDefaultKeywords (*settings);
        folders.loadPaths (*settings);

        for (const auto* name : { "/a/Kick In.wav", "/b/SNARE top.aif", "/c/tom 3.wav", "/d/Overheads.wav" })
            abbreviations.getTable().guessDrumType (name);

        folders.saveDefaultPaths (*settings);
        abbreviations.saveKeywords (*settings);
        settings->saveIfNeeded();
    }

    // What was written reads back as it was.
    TarvolinTrackAbbreviations reloaded;
    TarvolinSettings reloadedFolders;
    auto settings = openSettings (file);

    if (! settings->isValidFile())
        return 0;

    reloaded.loadOrStoreDefaultKeywords (*settings);
    reloadedFolders.loadPaths (*settings);

    for (auto type : allTypes)
        if (reloaded.getKeywordList (type) != abbreviations.getKeywordList (type))
            failRoundTrip ("a keyword list", abbreviations.getKeywordList (type), reloaded.getKeywordList (type));

    for (auto field : { TarvolinSettings::Field::tempFileLocation, TarvolinSettings::Field::exportPath })
        if (! folders.isUnset (field) && reloadedFolders.getPath (field) != folders.getPath (field))
            failRoundTrip ("a folder setting", folders.getPath (field), reloadedFolders.getPath (field));

    return 0;
}
