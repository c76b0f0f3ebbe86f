/*
 * Gives each test a temporary HOME for as long as the bench exists and restores the previous value
 * afterwards. It also seeds the settings file and builds the main window with scripted prompts.
 * XDG_CONFIG_HOME is removed so the user folder resolves to .config/Tarvolin below that HOME. The
 * window is always created fresh and is destroyed before HOME is put back.
 */
#include "ShellTestBench.h"

#include "support/TestAudioFiles.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>

#include <cstdlib>

ShellTestBench::ShellTestBench()
    : oldHome (juce::String::fromUTF8 (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""))
{
    // The third argument 1 overwrites any existing HOME.
    setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    // Marks the first-time key as already set so constructing a window opens no settings dialog; a
    // test can call writeSettings again to change it.
    writeSettings ({ { TarvolinWorkspace::firstTimeKey, "TRUE" } });
}

ShellTestBench::~ShellTestBench()
{
    // The window goes away while HOME still points at the temporary folder.
    destroyWindow();
    setenv ("HOME", oldHome.toRawUTF8(), 1);
}

juce::File ShellTestBench::getUserFolder() const
{
    return home.getFolder().getChildFile (".config").getChildFile ("Tarvolin");
}

void ShellTestBench::writeSettings (std::initializer_list<std::pair<const char*, juce::String>> values) const
{
    getUserFolder().createDirectory();

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Loads any existing settings file, so keys written earlier are kept unless they are
    // overwritten here.
    juce::PropertiesFile settings (getUserFolder().getChildFile (TarvolinWorkspace::settingsFileName), options);

    for (const auto& [key, value] : values)
        settings.setValue (key, value);

    EXPECT_TRUE (settings.saveIfNeeded());
}

MainAppWindow& ShellTestBench::makeWindow()
{
    // The old window is destroyed before the new one is built, so at most one exists.
    destroyWindow();
    window = std::make_unique<MainAppWindow> (&prompts);
    return *window;
}

void ShellTestBench::destroyWindow()
{
    window.reset();
}

juce::File ShellTestBench::writeWav (const juce::String& name, juce::int64 length) const
{
    const auto file = home.getChildFile (name);
    TestAudioFiles::Recipe recipe;
    recipe.length = length;
    EXPECT_TRUE (TestAudioFiles::write (file, recipe));
    return file;
}

void ShellTestBench::openUnsavedGroup()
{
    auto& workspace = getMain().getWorkspace();
    // The default length of 31 seconds at 44100 samples is used, then the pending tracks are
    // committed to form one group.
    workspace.importFiles ({ writeWav ("kick.wav").getFullPathName() });
    workspace.commitPendingTracks();
    // A failed ASSERT returns only from this helper, so the caller's test goes on.
    ASSERT_EQ (workspace.getNumGroups(), 1);
    ASSERT_TRUE (TarvolinWorkspace::needsSaving (*workspace.getGroup (0)));
}

void ShellTestBench::pump (int milliseconds)
{
    // Processes queued messages on the calling thread for the given time.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
