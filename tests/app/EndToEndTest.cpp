// The real program from start to quit, as a user runs it: on an X display of
// its own and the JACK dummy server, driven by keys and the mouse through
// xdotool, looked at through xwd. It imports a drum recording from the command
// line, from a second start and through the file chooser, analyses it, turns
// a knob, plays, exports, saves and quits; then the files are checked.
#include "DesktopDriver.h"
#include "ProgramProcess.h"
#include "VirtualDisplay.h"
#include "XwdImage.h"

#include "app/TarvolinMainComponent.h"
#include "engine/model/Group.h"
#include "support/Polling.h"
#include "support/SearchPath.h"
#include "support/TemporaryFolder.h"
#include "ui/look/TarvolinLookAndFeel_WindowsMenuBar.h"
#include "workspace/TarvolinSettings.h"
#include "workspace/TarvolinWorkspace.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <map>

namespace
{
    // Generous: a sanitized build on a loaded machine is many times slower
    // than a user's; these only keep a broken run from hanging.
    constexpr int windowTimeoutMs = 60000;
    constexpr int jobTimeoutMs = 600000;
    constexpr int exitTimeoutMs = 60000;

    // Quiet for this long: no window but the main one, so the last job is over.
    constexpr int settledMs = 1500;

    const juce::String mainWindowTitle = "^tarvolin$";

    const juce::StringArray closeMicrophones { "Kick", "Snare", "HiHat", "Tom High", "Tom Low", "Floor" };

    /** The close microphone whose focus knob the run turns, and its row in
        the tracks list once the analysis has sorted the tracks by drum type. */
    const juce::String turnedMicrophone = "Snare";
    constexpr int turnedRow = 1;

    juce::File getOutputFolder()
    {
        return juce::File (TARVOLIN_TEST_OUTPUT_DIR).getChildFile ("end-to-end");
    }

    bool isOnPath (const juce::String& tool)
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
            if (folder.isNotEmpty() && juce::File (folder).getChildFile (tool).existsAsFile())
                return true;

        return false;
    }

    struct Audio
    {
        double sampleRate = 0.0;
        std::vector<float> samples;
    };

    Audio readMono (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return {};

        Audio audio;
        audio.sampleRate = reader->sampleRate;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        audio.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        return audio;
    }

    /** How far b is from a, relative to a's level: 0 the same, 1 as far as silence. */
    double relativeDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double difference = 0.0, level = 0.0;

        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        {
            const auto source = (double) a[i], other = (double) b[i];
            difference += (source - other) * (source - other);
            level += source * source;
        }

        return level > 0.0 ? std::sqrt (difference / level) : 0.0;
    }

    /** Mean distance (0..255 per channel, summed) of the picture's pixels from
        the label image's colours, where the label image is opaque. */
    double distanceFromLabel (const juce::Image& screenshot, juce::Point<int> origin, const juce::Image& label,
                              const juce::Image& otherLabel)
    {
        double total = 0.0;
        int count = 0;

        for (int y = 0; y < label.getHeight(); ++y)
        {
            for (int x = 0; x < label.getWidth(); ++x)
            {
                const auto expected = label.getPixelAt (x, y);

                // Only where both labels cover the background.
                if (expected.getAlpha() < 0xf0 || otherLabel.getPixelAt (x, y).getAlpha() < 0xf0)
                    continue;

                const auto seen = screenshot.getPixelAt (origin.x + x, origin.y + y);
                total += std::abs (seen.getRed() - expected.getRed()) + std::abs (seen.getGreen() - expected.getGreen())
                         + std::abs (seen.getBlue() - expected.getBlue());
                ++count;
            }
        }

        return count > 0 ? total / count : 1000.0;
    }

    juce::Image loadResourceImage (const juce::String& path)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (TARVOLIN_BUILD_DIR).getChildFile ("Resources").getChildFile (path));
    }

    /** The labels under the focus and fine knobs, enabled and disabled, where
        the layout puts them. */
    struct KnobLabel
    {
        const char* name;
        juce::Point<int> position;
        const char* enabledImage;
        const char* disabledImage;
    };

    const KnobLabel knobLabels[] {
        { "focus", { 193, 600 }, "mainKnob/focus.png", "mainKnob/focus disabled.png" },
        { "fine",  { 502, 598 }, "fineKnob/fine.png",  "fineKnob/fine disabled.png" },
    };

    // Places in the main component (below the menu bar).
    const juce::Point<int> focusKnobCentre { 23 + 379 / 2, 223 + 380 / 2 };
    const juce::Point<int> tracksListOrigin { 971, 259 };
    constexpr int trackRowHeight = 42;

    // Places in the framework's own file chooser, which has a fixed size.
    const juce::Rectangle<int> chooserSize { 600, 500 };
    const juce::Point<int> chooserPathBox { 200, 60 };
    const juce::Point<int> chooserFirstRow { 200, 87 };
    constexpr int chooserRowHeight = 22;
    const juce::Point<int> chooserFileNameBox { 325, 438 };

    int countBrightPixels (const juce::Image& picture, juce::Rectangle<int> area)
    {
        int bright = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (picture.getPixelAt (x, y).getBrightness() > 0.6f)
                    ++bright;

        return bright;
    }

    /** The chooser's list (light names on a dark ground) shows an entry in this row. */
    bool chooserRowHasText (const juce::Image& picture, int row)
    {
        const auto centre = chooserFirstRow.y + chooserRowHeight * row;
        return picture.isValid() && countBrightPixels (picture, { 40, centre - 6, 200, 12 }) > 10;
    }

    /** The row is drawn in the selection's colour. */
    bool chooserRowIsSelected (const juce::Image& picture, int row)
    {
        if (! picture.isValid())
            return false;

        const auto colour = picture.getPixelAt (400, chooserFirstRow.y + chooserRowHeight * row);
        return colour.getBlue() > colour.getRed() + 20;
    }

    bool chooserNameBoxHasText (const juce::Image& picture)
    {
        return picture.isValid() && countBrightPixels (picture, { chooserFileNameBox.x - 255, chooserFileNameBox.y - 6, 200, 12 }) > 10;
    }

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        return pollUntil (condition, timeoutMs, 200);
    }
}

//==============================================================================
/** Where the program runs: a bare X server, where the framework draws its own
    file chooser, or a desktop as users have it, with a window manager and
    the desktop's chooser (zenity), which the program runs as a process of
    its own. */
enum class Desktop { bareServer, windowManager };

std::string describe (const ::testing::TestParamInfo<Desktop>& info)
{
    return info.param == Desktop::bareServer ? "OnABareServer" : "UnderAWindowManagerWithZenity";
}

class EndToEnd : public ::testing::TestWithParam<Desktop>
{
protected:
    bool underWindowManager() const     { return GetParam() == Desktop::windowManager; }

    void SetUp() override
    {
        for (const auto* tool : { "Xvfb", "xdotool", "xwd", "xrefresh", "xprop" })
            ASSERT_TRUE (isOnPath (tool)) << tool << " is missing (build.sh installs xvfb, xdotool, x11-apps, x11-utils and x11-xserver-utils)";

        if (underWindowManager())
        {
            for (const auto* tool : { "openbox", "zenity" })
                ASSERT_TRUE (isOnPath (tool)) << tool << " is missing (build.sh installs it)";
        }

        ASSERT_TRUE (ProgramProcess::getProgram().existsAsFile());
        outputFolder = getOutputFolder().getChildFile (describe ({ GetParam(), 0 }));
        outputFolder.deleteRecursively();
        ASSERT_TRUE (outputFolder.createDirectory().wasOk());
        started = juce::Time::getMillisecondCounterHiRes();

        home = work.getChildFile ("home");
        scene = work.getChildFile ("scene");
        mics = scene.getChildFile ("mics");
        userFolder = home.getChildFile (".config").getChildFile ("Tarvolin");
        ASSERT_TRUE (userFolder.createDirectory().wasOk());
        ASSERT_TRUE (home.getChildFile ("Documents").createDirectory().wasOk());

        // Earlier starts switched the quick tips off and set the export to go
        // beside the tracks without asking; this is still the first start.
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile settings (userFolder.getChildFile (TarvolinWorkspace::settingsFileName), options);
            settings.setValue (TarvolinWorkspace::analysisTipsKey, "FALSE");
            settings.setValue (TarvolinSettings::exportPathKey, "");
            ASSERT_TRUE (settings.saveIfNeeded());
        }

        // A drum recording of eight microphones.
        juce::ChildProcess bench;
        ASSERT_TRUE (bench.start (juce::StringArray { TARVOLIN_BENCH, "scene", scene.getFullPathName(), "--synth",
                                                      "--seconds", "35" }));
        const auto benchOutput = bench.readAllProcessOutput();
        ASSERT_TRUE (bench.waitForProcessToFinish (jobTimeoutMs));
        ASSERT_EQ (bench.getExitCode(), 0u) << benchOutput;

        for (const auto& name : closeMicrophones)
            ASSERT_TRUE (mics.getChildFile (name + ".wav").existsAsFile()) << name;

        log ("scene written");

        display = std::make_unique<VirtualDisplay> (1920, 1080, outputFolder.getChildFile ("xvfb.log"));
        ASSERT_TRUE (display->isRunning()) << outputFolder.getChildFile ("xvfb.log").loadFileAsString();
        desktop = std::make_unique<DesktopDriver> (display->getName(), work.getFolder());

        environment.set ("DISPLAY", display->getName());

        if (underWindowManager())
        {
            windowManager = std::make_unique<juce::ChildProcess>();
            ASSERT_TRUE (windowManager->start (juce::StringArray { "env", "DISPLAY=" + display->getName(), "openbox",
                                                                   "--sm-disable" }, 0));
            ASSERT_TRUE (waitFor ([&] { return desktop->hasWindowManager(); }, windowTimeoutMs)) << "openbox did not start";
            log ("window manager running");
        }
        else
        {
            // Without zenity or kdialog on the path the program shows the
            // framework's own file chooser.
            environment.set ("PATH", SearchPath::removeDesktopChoosers (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")));
        }
    }

    void TearDown() override
    {
        if (HasFailure() && desktop != nullptr)
        {
            for (const auto& window : desktop->findWindows ("."))
                XwdImage::writePng (desktop->takeScreenshot (window), outputFolder.getChildFile ("failure-" + window + ".png"));

            std::cerr << "windows: " << desktop->listWindowTitles().joinIntoString (" | ") << std::endl;
        }

        if (program != nullptr && HasFailure())
            std::cerr << "program's errors:\n" << program->readErrorsWithoutXNoise() << std::endl;

        std::cerr << timeLog << std::endl;
        outputFolder.getChildFile ("times.txt").replaceWithText (timeLog);

        program.reset();

        if (windowManager != nullptr)
            windowManager->kill();

        desktop.reset();
        display.reset();
    }

    std::unique_ptr<ProgramProcess> start (const juce::StringArray& arguments, const juce::File& folder, const juce::String& name)
    {
        return std::make_unique<ProgramProcess> (arguments, folder, home, work.getChildFile (name + "-errors.txt"), environment);
    }

    void log (const juce::String& step)
    {
        timeLog << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s  " << step << "\n";
    }

    /** Notes every titled window shown besides the main window, with where
        it was. */
    void noteShownWindows()
    {
        for (const auto& window : desktop->findWindows ("."))
        {
            if (window == mainWindow || shownWindows.count (window) > 0)
                continue;

            // One that closed meanwhile is not noted.
            if (const auto bounds = desktop->getGeometry (window); ! bounds.isEmpty())
                shownWindows[window] = { desktop->getTitle (window), bounds };
        }
    }

    /** Waits until the main window is the only window for a while: the job
        or dialog of the last step is over. */
    ::testing::AssertionResult waitUntilSettled (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto quietSince = juce::Time::getMillisecondCounter();

        for (;;)
        {
            const auto titles = desktop->listWindowTitles();
            const auto now = juce::Time::getMillisecondCounter();

            if (titles.size() > 1)
                noteShownWindows();

            // Nothing in this run warns unasked: an alert fails it at once.
            for (const auto* alert : { "Warning", "Audio Device error" })
                if (titles.contains (alert))
                    return ::testing::AssertionFailure() << "an alert: " << titles.joinIntoString (" | ");

            if (titles != juce::StringArray ("tarvolin"))
                quietSince = now;
            else if (now - quietSince >= (juce::uint32) settledMs)
                return ::testing::AssertionSuccess();

            if (now > deadline)
                return ::testing::AssertionFailure() << "still shown: " << titles.joinIntoString (" | ");

            if (! program->isRunning())
                return ::testing::AssertionFailure() << "the program ended";

            juce::Thread::sleep (100);
        }
    }

    juce::Image screenshot (const juce::String& name)
    {
        auto image = desktop->takeScreenshot (mainWindow);
        EXPECT_TRUE (image.isValid());
        EXPECT_TRUE (XwdImage::writePng (image, outputFolder.getChildFile (name + ".png")));
        return image;
    }

    /** A point of the main component in the window's coordinates. */
    juce::Point<int> inWindow (juce::Point<int> point) const
    {
        return point.translated (0, menuBarHeight);
    }

    /** The part of the main window that a window shown at screenBounds covered. */
    juce::Rectangle<int> coveredBy (juce::Rectangle<int> screenBounds)
    {
        const auto main = desktop->getGeometry (mainWindow);
        return screenBounds.translated (-main.getX(), -main.getY()).getIntersection (main.withZeroOrigin());
    }

    /** The main window shows in this area what it shows once every window
        has been asked to draw itself anew: nothing of a closed window is
        left on it. */
    void expectRepainted (const juce::String& step, juce::Rectangle<int> area);

    /** Picks one file in the framework's own chooser: its folder typed into
        the path box, the file taken from the list by keys. */
    void chooseFileInChooser (const DesktopDriver::WindowId& chooser, const juce::File& file);

    /** Types the file's whole path into the desktop's chooser and confirms it. */
    void chooseFileInZenity (const DesktopDriver::WindowId& chooser, const juce::File& file);

    void importWhileOthersWait();
    void saveAs (const juce::File& target);
    void openRecentGroup();

    void checkWindowPictures (const juce::Image& atStart, const juce::Image& analysed);
    void checkDialogsOverTheMainWindow();
    void checkExports();
    void checkSavedGroup();
    void checkUserFolder();

    struct ShownWindow
    {
        juce::String title;
        juce::Rectangle<int> bounds;
    };

    TemporaryFolder work;
    juce::File outputFolder, home, scene, mics, userFolder;
    juce::StringPairArray environment;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<juce::ChildProcess> windowManager;
    std::unique_ptr<DesktopDriver> desktop;
    std::unique_ptr<ProgramProcess> program;
    DesktopDriver::WindowId mainWindow;
    std::map<DesktopDriver::WindowId, ShownWindow> shownWindows;
    juce::Rectangle<int> mainBounds;
    int menuBarHeight = 0;

    double started = 0.0;
    juce::String timeLog;
};

TEST_P (EndToEnd, ADrumRecordingFromCommandLineToSavedGroupAndExports)
{
    // The six close microphones on the command line of the first start.
    juce::StringArray closeFiles;

    for (const auto& name : closeMicrophones)
        closeFiles.add (name + ".wav");

    program = start (closeFiles, mics, "first");
    ASSERT_TRUE (program->started());

    // The very first start opens the settings; Escape closes them.
    const auto settingsWindow = desktop->waitForWindow ("^Settings$", windowTimeoutMs);
    ASSERT_TRUE (settingsWindow.isNotEmpty()) << desktop->listWindowTitles().joinIntoString (" | ");
    shownWindows[settingsWindow] = { "Settings", desktop->getGeometry (settingsWindow) };
    log ("settings shown");
    ASSERT_TRUE (desktop->pressUntilGone (settingsWindow, "Escape", "^Settings$", windowTimeoutMs));

    mainWindow = desktop->waitForWindow (mainWindowTitle, windowTimeoutMs);
    ASSERT_TRUE (mainWindow.isNotEmpty()) << desktop->listWindowTitles().joinIntoString (" | ");
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    log ("main window shown, command line imported");

    const auto atStart = screenshot ("end-to-end-start");
    ASSERT_EQ (atStart.getWidth(), 1280);
    ASSERT_EQ (atStart.getHeight(), 784);
    menuBarHeight = atStart.getHeight() - TarvolinMainComponent::height;
    mainBounds = desktop->getGeometry (mainWindow);

    // The overheads: one through the file chooser, and while it is open a
    // second start hands the other over, a quit signal comes and a key is
    // pressed on the main window.
    importWhileOthersWait();

    // Analyse.
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+p" }));
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    log ("analysed");
    const auto analysed = screenshot ("end-to-end-analysed");

    for (const auto& [id, shown] : shownWindows)
        if (shown.title.startsWith ("Analyzing"))
            expectRepainted ("after the analysis", coveredBy (shown.bounds));

    // A close microphone, and its focus knob turned up.
    ASSERT_TRUE (desktop->click (mainWindow, inWindow (tracksListOrigin + juce::Point<int> (60, trackRowHeight * turnedRow + trackRowHeight / 2))));
    ASSERT_TRUE (desktop->drag (mainWindow, inWindow (focusKnobCentre), { 0, -360 }));
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    log ("knob turned");

    // Play and stop.
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "space" }));
    juce::Thread::sleep (1000);
    screenshot ("end-to-end-playing");
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "space" }));

    // Export the group beside its tracks.
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+x" }));
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    log ("exported");

    // Save under a name without extension.
    saveAs (home.getChildFile ("Documents").getChildFile ("drums"));
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    log ("saved");

    // Close the group, open it again from the recent files, and quit.
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+w" }));
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    openRecentGroup();
    log ("opened from the recent files");

    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+q" }));
    EXPECT_EQ (program->waitForExit (exitTimeoutMs), 0) << program->readErrorsWithoutXNoise();
    log ("quit");

    checkWindowPictures (atStart, analysed);
    checkDialogsOverTheMainWindow();
    checkExports();
    checkSavedGroup();
    checkUserFolder();
}

INSTANTIATE_TEST_SUITE_P (, EndToEnd, ::testing::Values (Desktop::bareServer, Desktop::windowManager), describe);

//==============================================================================
void EndToEnd::importWhileOthersWait()
{
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+i" }));
    const auto chooser = desktop->waitForWindow ("^Select files to import", windowTimeoutMs);
    ASSERT_TRUE (chooser.isNotEmpty()) << desktop->listWindowTitles().joinIntoString (" | ");
    const auto chooserBounds = desktop->getGeometry (chooser);
    shownWindows[chooser] = { "Select files to import...", chooserBounds };

    // A second start from another folder hands its file over by a relative
    // path and ends without a window; the file waits for the chooser.
    {
        auto second = start ({ "mics/OH L.wav" }, scene, "second");
        ASSERT_TRUE (second->started());
        EXPECT_EQ (second->waitForExit (exitTimeoutMs), 0) << second->readErrorsWithoutXNoise();
    }

    // So do a quit signal and a key on the main window: nothing runs meanwhile.
    program->sendSignal (SIGTERM);
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+p" }));
    juce::Thread::sleep (2000);

    const auto titles = desktop->listWindowTitles();
    EXPECT_TRUE (program->isRunning());
    EXPECT_EQ (titles.size(), 2) << titles.joinIntoString (" | ");
    EXPECT_EQ (desktop->findWindows (mainWindowTitle).size(), 1);
    EXPECT_FALSE (desktop->findWindows ("^Select files to import").isEmpty());
    log ("second start, signal and key kept while the chooser is open");

    if (underWindowManager())
        chooseFileInZenity (chooser, mics.getChildFile ("OH R.wav"));
    else
        chooseFileInChooser (chooser, mics.getChildFile ("OH R.wav"));

    if (HasFatalFailure())
        return;

    // The chooser's file is imported, then the handed-over one, then the
    // signal asks about the unsaved group: Cancel (Escape with one group)
    // keeps the program going.
    const auto question = desktop->waitForWindow ("^Warning$", jobTimeoutMs);
    ASSERT_TRUE (question.isNotEmpty()) << desktop->listWindowTitles().joinIntoString (" | ");
    shownWindows[question] = { "Warning", desktop->getGeometry (question) };
    EXPECT_TRUE (desktop->findWindows ("^Analyzing").isEmpty());
    ASSERT_TRUE (desktop->pressUntilGone (question, "Escape", "^Warning$", windowTimeoutMs));
    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));
    EXPECT_TRUE (program->isRunning());
    log ("chooser import, the handed-over file, the quit question cancelled");

    expectRepainted ("after the chooser", coveredBy (chooserBounds));
}

void EndToEnd::saveAs (const juce::File& target)
{
    ASSERT_TRUE (desktop->pressKeys (mainWindow, { "ctrl+s" }));
    const auto saveChooser = desktop->waitForWindow ("^Choose a file to save", windowTimeoutMs);
    ASSERT_TRUE (saveChooser.isNotEmpty()) << desktop->listWindowTitles().joinIntoString (" | ");
    shownWindows[saveChooser] = { "Choose a file to save...", desktop->getGeometry (saveChooser) };

    if (underWindowManager())
    {
        // The name box has the focus: the whole path replaces its text.
        ASSERT_TRUE (desktop->pressKeys (saveChooser, { "ctrl+a" }));
        ASSERT_TRUE (desktop->typeText (saveChooser, target.getFullPathName()));
        ASSERT_TRUE (desktop->pressUntilGone (saveChooser, "Return", "^Choose a file to save", windowTimeoutMs));
        return;
    }

    ASSERT_EQ (desktop->getGeometry (saveChooser).withZeroOrigin(), chooserSize);

    // Typed until the name box shows it, then confirmed.
    bool typed = false;

    for (int attempt = 0; attempt < 3 && ! typed; ++attempt)
    {
        ASSERT_TRUE (desktop->click (saveChooser, chooserFileNameBox));
        ASSERT_TRUE (desktop->pressKeys (saveChooser, { "ctrl+a", "BackSpace" }));
        ASSERT_TRUE (desktop->typeText (saveChooser, target.getFileName()));
        typed = waitFor ([&] { return chooserNameBoxHasText (desktop->takeScreenshot (saveChooser)); }, 5000);
    }

    ASSERT_TRUE (typed);
    ASSERT_TRUE (desktop->pressUntilGone (saveChooser, "Return", "^Choose a file to save", windowTimeoutMs));
}

void EndToEnd::openRecentGroup()
{
    // File, then Recent Files (the third item) and its one entry, by keys.
    ASSERT_TRUE (desktop->click (mainWindow, { 22, menuBarHeight / 2 }));
    juce::Thread::sleep (800);

    for (const auto* key : { "Down", "Down", "Down", "Right", "Return" })
    {
        ASSERT_TRUE (desktop->pressKeys (mainWindow, { key }));
        juce::Thread::sleep (300);
    }

    ASSERT_TRUE (waitUntilSettled (jobTimeoutMs));

    // The group is back (its tracks listed), and nothing of the menu stayed
    // on the window.
    const auto reopened = screenshot ("end-to-end-recent-file");
    const auto firstRow = inWindow (tracksListOrigin);
    EXPECT_GT (countBrightPixels (reopened, { firstRow.x, firstRow.y + 10, 150, trackRowHeight - 20 }), 10);
    expectRepainted ("after the recent file opened", { 0, menuBarHeight, 440, 280 });
}
//==============================================================================
void EndToEnd::chooseFileInChooser (const DesktopDriver::WindowId& chooser, const juce::File& file)
{
    // The files of the folder in the order the list shows them.
    auto names = juce::StringArray();

    for (const auto& child : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.wav"))
        names.add (child.getFileName());

    names.sortNatural();
    const auto row = names.indexOf (file.getFileName());
    ASSERT_GE (row, 0);
    ASSERT_EQ (desktop->getGeometry (chooser).withZeroOrigin(), chooserSize);

    // The folder typed into the path box, until the list shows all of it: the
    // chooser reads it on a thread of its own, and keys pressed meanwhile
    // meet a shorter list.
    const auto listShowsFolder = [&]
    {
        const auto picture = desktop->takeScreenshot (chooser);
        return chooserRowHasText (picture, names.size() - 1) && ! chooserRowHasText (picture, names.size());
    };

    bool shown = false;

    for (int attempt = 0; attempt < 3 && ! shown; ++attempt)
    {
        ASSERT_TRUE (desktop->click (chooser, chooserPathBox));
        ASSERT_TRUE (desktop->pressKeys (chooser, { "ctrl+a" }));
        ASSERT_TRUE (desktop->typeText (chooser, file.getParentDirectory().getFullPathName()));
        ASSERT_TRUE (desktop->pressKeys (chooser, { "Return" }));
        shown = waitFor (listShowsFolder, 10000);
    }

    ASSERT_TRUE (shown) << "the chooser does not show " << file.getParentDirectory().getFullPathName();

    // The file clicked until it shows selected, then opened.
    bool selected = false;

    for (int attempt = 0; attempt < 5 && ! selected; ++attempt)
    {
        ASSERT_TRUE (desktop->click (chooser, chooserFirstRow + juce::Point<int> (0, chooserRowHeight * row)));
        selected = chooserRowIsSelected (desktop->takeScreenshot (chooser), row);
    }

    ASSERT_TRUE (selected);
    ASSERT_TRUE (desktop->pressUntilGone (chooser, "Return", "^Select files to import", windowTimeoutMs));
}

void EndToEnd::chooseFileInZenity (const DesktopDriver::WindowId& chooser, const juce::File& file)
{
    // A path typed into the desktop's chooser opens its location box; Return
    // takes the file.
    ASSERT_TRUE (desktop->pressKeys (chooser, { "ctrl+l" }));
    juce::Thread::sleep (500);
    ASSERT_TRUE (desktop->pressKeys (chooser, { "ctrl+a" }));
    ASSERT_TRUE (desktop->typeText (chooser, file.getFullPathName()));
    juce::Thread::sleep (500);
    ASSERT_TRUE (desktop->pressUntilGone (chooser, "Return", "^Select files to import", windowTimeoutMs));
}

void EndToEnd::expectRepainted (const juce::String& step, juce::Rectangle<int> area)
{
    SCOPED_TRACE (step);
    ASSERT_FALSE (area.isEmpty());

    const auto shown = desktop->takeScreenshot (mainWindow);
    ASSERT_TRUE (desktop->exposeEveryWindow());

    // Drawn anew within a moment; what still differs after that is left over.
    juce::Image redrawn;
    int differing = 0;

    for (int attempt = 0; attempt < 10; ++attempt)
    {
        juce::Thread::sleep (300);
        redrawn = desktop->takeScreenshot (mainWindow);
        ASSERT_TRUE (shown.isValid() && redrawn.isValid());

        differing = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (shown.getPixelAt (x, y) != redrawn.getPixelAt (x, y))
                    ++differing;

        if (differing == 0)
            break;
    }

    // A few pixels may change on their own (the meter's light); a window's
    // picture is thousands.
    EXPECT_LT (differing, area.getWidth() * area.getHeight() / 200) << area.toString();

    const auto name = step.replaceCharacter (' ', '-');
    XwdImage::writePng (shown, outputFolder.getChildFile ("repaint-" + name + "-shown.png"));
    XwdImage::writePng (redrawn, outputFolder.getChildFile ("repaint-" + name + "-redrawn.png"));
}

void EndToEnd::checkDialogsOverTheMainWindow()
{
    // Where the main window was once shown; nothing moves it.
    const auto main = mainBounds;
    ASSERT_FALSE (main.isEmpty());

    for (const auto& [id, shown] : shownWindows)
    {
        SCOPED_TRACE (shown.title);
        EXPECT_TRUE (main.contains (shown.bounds.getCentre())) << shown.bounds.toString() << " " << main.toString();
    }
}

void EndToEnd::checkWindowPictures (const juce::Image& atStart, const juce::Image& analysed)
{
    for (const auto* picture : { &atStart, &analysed })
    {
        SCOPED_TRACE (picture == &atStart ? "at start" : "analysed");
        ASSERT_EQ (picture->getWidth(), 1280);
        ASSERT_EQ (picture->getHeight(), 784);

        // The menu bar: a lighter upper half and a darker lower half, the
        // menu names in light grey at the left.
        const auto half = menuBarHeight / 2;
        int wrongPixels = 0, textPixels = 0;

        for (int y = 0; y < menuBarHeight; ++y)
            for (int x = 600; x < picture->getWidth(); ++x)
                if (picture->getPixelAt (x, y).getARGB()
                    != (y < half ? TarvolinLookAndFeel_WindowsMenuBar::barTopColour : TarvolinLookAndFeel_WindowsMenuBar::backgroundColour))
                    ++wrongPixels;

        for (int y = 0; y < menuBarHeight; ++y)
            for (int x = 0; x < 320; ++x)
                if (picture->getPixelAt (x, y).getBrightness() > 0.5f)
                    ++textPixels;

        EXPECT_EQ (wrongPixels, 0);
        EXPECT_GT (textPixels, 100);
    }

    // The labels of the knobs: disabled until the analysis, enabled after it.
    for (const auto& label : knobLabels)
    {
        SCOPED_TRACE (label.name);
        const auto enabled = loadResourceImage (label.enabledImage);
        const auto disabled = loadResourceImage (label.disabledImage);
        ASSERT_TRUE (enabled.isValid() && disabled.isValid());

        const auto origin = inWindow (label.position);
        const auto startFromDisabled = distanceFromLabel (atStart, origin, disabled, enabled);
        const auto startFromEnabled = distanceFromLabel (atStart, origin, enabled, disabled);
        const auto analysedFromDisabled = distanceFromLabel (analysed, origin, disabled, enabled);
        const auto analysedFromEnabled = distanceFromLabel (analysed, origin, enabled, disabled);

        EXPECT_LT (startFromDisabled, 60.0);
        EXPECT_GT (startFromEnabled, 150.0);
        EXPECT_LT (analysedFromEnabled, 60.0);
        EXPECT_GT (analysedFromDisabled, 150.0);
    }
}

void EndToEnd::checkExports()
{
    juce::String differences;

    for (const auto& name : closeMicrophones)
    {
        SCOPED_TRACE (name);
        const auto exported = mics.getChildFile (name + "_Processed.wav");
        ASSERT_TRUE (exported.existsAsFile());

        const auto source = readMono (mics.getChildFile (name + ".wav"));
        const auto processed = readMono (exported);
        ASSERT_GT (source.samples.size(), 0u);
        EXPECT_EQ (processed.sampleRate, source.sampleRate);
        EXPECT_EQ (processed.samples.size(), source.samples.size());

        const auto difference = relativeDifference (source.samples, processed.samples);
        differences << name << " " << juce::String (difference, 3) << "  ";

        // The turned knob removed much of what the track holds; the others,
        // at their first setting, keep every layer, which adds up to the track.
        if (name == turnedMicrophone)
        {
            EXPECT_GT (difference, 0.4);
        }
        else
        {
            EXPECT_LT (difference, 0.1);
        }
    }

    log ("exports against their sources: " + differences);

    // The overheads are not processed: they are their own exports, left as they are.
    for (const auto* name : { "OH L", "OH R" })
        EXPECT_FALSE (mics.getChildFile (juce::String (name) + "_Processed.wav").exists()) << name;

    EXPECT_EQ (mics.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 8 + closeMicrophones.size());
}

void EndToEnd::checkSavedGroup()
{
    // The chooser starts in the documents folder; the name got its extension.
    const auto saved = home.getChildFile ("Documents").getChildFile ("drums.vrk");
    ASSERT_TRUE (saved.existsAsFile()) << [this]
    {
        juce::String found;

        for (const auto& file : home.findChildFiles (juce::File::findFiles, true, "*"))
            found << file.getFullPathName() << "\n";

        return found;
    }();

    juce::TimeSliceThread readAhead ("read-ahead");
    Group group (saved.getFullPathName(), readAhead, nullptr, nullptr, {}, Group::Access::readOnly);
    ASSERT_TRUE (group.isLoadedOk());
    EXPECT_TRUE (group.isAnalysed());
    EXPECT_EQ (group.getNumActiveTracks(), 8);

    int processed = 0;

    for (int i = 0; i < group.getNumTracks(); ++i)
        if (group.isTrackProcessed (i))
            ++processed;

    EXPECT_EQ (processed, closeMicrophones.size());
}

void EndToEnd::checkUserFolder()
{
    // The working files of the group and of its analysis are gone.
    for (const auto& child : userFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        const bool allowed = child.isDirectory() ? child.getFileName() == "instance"
                                                 : child.getFileName().endsWith (".config");
        EXPECT_TRUE (allowed) << child.getFullPathName();
    }
}
