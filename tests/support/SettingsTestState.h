#pragma once

#include "support/TemporaryFolder.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <array>
#include <memory>

/**
    For tests of the settings pages, which work on the process-wide keyword
    lists and folder settings: a settings file of their own in a temporary
    folder, and the process-wide state put back as it was when the test ends.
*/
class SettingsTestState
{
public:
    SettingsTestState()
    {
        auto& lists = TarvolinTrackAbbreviations::getInstance();

        for (size_t i = 0; i < allTypes.size(); ++i)
            savedLists[i] = lists.getKeywordList (allTypes[i]);

        savedEntries = lists.getTable().getEntries();

        const auto& folders = TarvolinSettings::getInstance();

        for (size_t i = 0; i < fields.size(); ++i)
        {
            savedPaths[i] = folders.getPath (fields[i]);
            savedUnset[i] = folders.isUnset (fields[i]);
        }

        settingsFile = openSettingsFile();
    }

    ~SettingsTestState()
    {
        settingsFile.reset();

        auto& lists = TarvolinTrackAbbreviations::getInstance();

        for (size_t i = 0; i < allTypes.size(); ++i)
            lists.setKeywordList (allTypes[i], savedLists[i]);

        lists.getTable().clear();

        for (const auto& [type, keyword] : savedEntries)
            lists.getTable().addKeyword (type, keyword);

        auto& folders = TarvolinSettings::getInstance();

        for (size_t i = 0; i < fields.size(); ++i)
        {
            folders.setPath (fields[i], savedPaths[i]);
            folders.setUnset (fields[i], savedUnset[i]);
        }
    }

    /** The test's settings file, "tarvolin.config" in the temporary folder. */
    juce::PropertiesFile& getSettingsFile()             { return *settingsFile; }
    const juce::File& getFolder() const noexcept        { return folder.getFolder(); }

    /** A second view of the settings file, as the next start reads it from disk. */
    std::unique_ptr<juce::PropertiesFile> openSettingsFile() const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 3000;
        return std::make_unique<juce::PropertiesFile> (folder.getChildFile ("tarvolin.config"), options);
    }

    static constexpr std::array<DrumType, 8> allTypes { DrumType::kick, DrumType::snare, DrumType::hiHat, DrumType::highTom,
                                                        DrumType::lowTom, DrumType::floorTom, DrumType::overhead,
                                                        DrumType::other };

private:
    static constexpr std::array<TarvolinSettings::Field, 2> fields { TarvolinSettings::Field::tempFileLocation,
                                                                     TarvolinSettings::Field::exportPath };

    TemporaryFolder folder;
    std::unique_ptr<juce::PropertiesFile> settingsFile;

    std::array<juce::String, 8> savedLists;
    std::vector<std::pair<DrumType, juce::String>> savedEntries;
    std::array<juce::String, 2> savedPaths;
    std::array<bool, 2> savedUnset {};

    JUCE_DECLARE_NON_COPYABLE (SettingsTestState)
};
