#include "workspace/TarvolinSettings.h"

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

    if (settingsFile.containsKey (tempFileLocationKey))
        setPath (Field::tempFileLocation, settingsFile.getValue (tempFileLocationKey));

    if (settingsFile.containsKey (exportPathKey))
        setPath (Field::exportPath, settingsFile.getValue (exportPathKey));

    return true;
}

bool TarvolinSettings::saveDefaultPaths (juce::PropertiesFile& settingsFile) const
{
    if (! settingsFile.isValidFile())
        return false;

    if (exportPathUnset)
        settingsFile.removeValue (exportPathKey);
    else
        settingsFile.setValue (exportPathKey, exportPath);

    // After "Use defaults" the stored folder goes too; kept, it would come
    // back at the next start although the user chose the default.
    if (tempFileLocationUnset)
        settingsFile.removeValue (tempFileLocationKey);
    else
        settingsFile.setValue (tempFileLocationKey, tempFileLocation);

    return true;
}
