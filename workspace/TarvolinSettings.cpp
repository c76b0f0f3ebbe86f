#include "workspace/TarvolinSettings.h"
#include "workspace/SettingsText.h"

TarvolinSettings& TarvolinSettings::getInstance()
{
    static TarvolinSettings instance;
    return instance;
}

juce::String TarvolinSettings::getPath (Field field) const
{
    return field == Field::tempFileLocation ? tempFileLocation : exportPath;
}

void TarvolinSettings::setPath (Field field, const juce::String& newText)
{
    if (field == Field::tempFileLocation)
    {
        tempFileLocation = newText;
        tempFileLocationUnset = false;
    }
    else
    {
        exportPath = newText;
        exportPathUnset = false;
    }
}

bool TarvolinSettings::isUnset (Field field) const noexcept
{
    return field == Field::tempFileLocation ? tempFileLocationUnset : exportPathUnset;
}

void TarvolinSettings::setUnset (Field field, bool shouldBeUnset) noexcept
{
    (field == Field::tempFileLocation ? tempFileLocationUnset : exportPathUnset) = shouldBeUnset;
}

bool TarvolinSettings::loadPaths (juce::PropertiesFile& settingsFile)
{
    if (! settingsFile.isValidFile())
        return false;

    // Damaged text counts as missing, and goes from the file: the field
    // keeps its default and the next save writes valid text.
    for (auto [field, key] : { std::pair (Field::tempFileLocation, tempFileLocationKey),
                               std::pair (Field::exportPath, exportPathKey) })
    {
        if (SettingsText::isDamaged (settingsFile, key))
            settingsFile.removeValue (key);
        else if (settingsFile.containsKey (key))
            setPath (field, SettingsText::read (settingsFile, key));
    }

    return true;
}

bool TarvolinSettings::saveDefaultPaths (juce::PropertiesFile& settingsFile) const
{
    if (! settingsFile.isValidFile())
        return false;

    if (exportPathUnset)
        settingsFile.removeValue (exportPathKey);
    else
        SettingsText::store (settingsFile, exportPathKey, exportPath);

    // After "Use defaults" the stored folder goes too; kept, it would come
    // back at the next start although the user chose the default.
    if (tempFileLocationUnset)
        settingsFile.removeValue (tempFileLocationKey);
    else
        SettingsText::store (settingsFile, tempFileLocationKey, tempFileLocation);

    return true;
}
