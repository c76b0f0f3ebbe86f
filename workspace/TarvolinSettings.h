#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The folder settings: the temporary-files folder in which the analysis
    writes its new storage files, and the export switch. Each has a flag that
    marks it unset:
    - temporary folder unset: the analysis uses the program's user folder;
    - export unset: the export commands ask for a target with a chooser; set:
      they export into the workspace's default export folder without asking.
      The text stored with it under "exportPath" is carried along, never used
      as a path.

    One block per process (getInstance), created on first use; tests may make
    their own. The settings file belongs to the workspace and is passed in.

    Threads: message thread only; no lock of its own.
*/
class TarvolinSettings
{
public:
    enum class Field
    {
        tempFileLocation,
        exportPath
    };

    /** Both texts empty, both flags set. */
    TarvolinSettings() = default;

    /** The process-wide block. */
    static TarvolinSettings& getInstance();

    /** A copy of the field's text. */
    juce::String getPath (Field field) const;

    /** Stores the text and clears the field's unset flag. */
    void setPath (Field field, const juce::String& newText);

    bool isUnset (Field field) const noexcept;

    /** Sets or clears the unset flag alone ("Use defaults", the export switch). */
    void setUnset (Field field, bool shouldBeUnset) noexcept;

    /** Reads "tempFileLocation" and "exportPath" where present, clearing their
        flags; a missing key leaves its field as it is. False, changing
        nothing, when the settings file is not valid. */
    bool loadPaths (juce::PropertiesFile& settingsFile);

    /** Writes the block into the settings file (saved later by the file's own
        delayed save): an unset field's key is removed, a set one stored.
        False, changing nothing, when the settings file is not valid. */
    bool saveDefaultPaths (juce::PropertiesFile& settingsFile) const;

    static constexpr const char* tempFileLocationKey = "tempFileLocation";
    static constexpr const char* exportPathKey = "exportPath";

private:
    juce::String tempFileLocation;
    bool tempFileLocationUnset = true;
    juce::String exportPath;
    bool exportPathUnset = true;

    JUCE_DECLARE_NON_COPYABLE (TarvolinSettings)
};
