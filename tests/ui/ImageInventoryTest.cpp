/*
 * Checks the picture inventory against the PNG files in the build folder and against the skin's
 * layout rules, and scans source files for picture names the inventory lacks. getBuiltPicture maps
 * an inventory path into the build folder, and entry looks a path up or throws.
 * findUnlistedPictureNames matches quoted "./Resources/" literals with a regex and resolves name
 * prefixes through getKnobImageSets, getKnobLayerRoles and knobSetHasRole. The tests compare sizes
 * and geometry: knob ring centres, meter row steps, slice caps and scroll bar pieces. The last
 * test runs the scan over a temporary tree with a known expected report.
 */
#include "support/TemporaryFolder.h"
#include "tools/ImageInventory.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace
{
// Everything up to and including the first "./" is dropped, so "./Resources/bg.png" becomes
// "Resources/bg.png" under TARVOLIN_BUILD_DIR.
juce::File getBuiltPicture (std::string_view path)
{
    return juce::File (TARVOLIN_BUILD_DIR).getChildFile (juce::String (std::string (path)).fromFirstOccurrenceOf ("./", false, false));
}

// Throwing instead of returning null means a lookup of an unlisted path fails the test with that
// path in the message, rather than dereferencing null.
const InventoryImage& entry (std::string_view path)
{
    const auto* found = findInventoryImage (path);

    if (found == nullptr)
        throw std::runtime_error ("not in the inventory: " + std::string (path));

    return *found;
}

/** Names beginning "./Resources/" in the sources below the folders that the inventory cannot account for. */
juce::StringArray findUnlistedPictureNames (const juce::File& root, const juce::StringArray& folders)
{
    // Group 1 captures the quoted text that begins "./Resources/"; the character class stops at a
    // quote or a backslash, so a literal containing a backslash does not match.
    const std::regex literal (R"re("(\./Resources/[^"\\]*)")re");
    juce::StringArray problems;

    // A folder holds pictures when some inventory path has it as its directory part, trailing
    // slash included; for example "./Resources/mainKnob/main knob " gives "./Resources/mainKnob/".
    const auto folderHoldsPictures = [] (const juce::String& folder)
    {
        for (const auto& image : getImageInventory())
            if (juce::String (std::string (image.path)).upToLastOccurrenceOf ("/", true, false) == folder)
                return true;

        return false;
    };

    for (const auto& folder : folders)
    {
        // The scan is recursive over .h and .cpp files, and each report begins with the path
        // relative to root, such as "ui/controls/Knob.cpp: ".
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.h;*.cpp"))
        {
            const auto text = file.loadFileAsString().toStdString();
            const auto where = file.getRelativePathFrom (root) + ": ";

            for (auto it = std::sregex_iterator (text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
            {
                const auto name = (*it)[1].str();
                const juce::String jname (name);
                const auto fileName = jname.fromLastOccurrenceOf ("/", false, false);

                // A name ending in .png is checked as it stands and is never treated as a prefix.
                if (jname.endsWith (".png"))
                {
                    if (findInventoryImage (name) == nullptr)
                        problems.add (where + jname);

                    continue;
                }

                // Other files (documents, data) and names without a file part are not pictures.
                if (fileName.isEmpty() || fileName.contains (".") || ! folderHoldsPictures (jname.upToLastOccurrenceOf ("/", true, false)))
                    continue;

                // The start of a picture's name, completed by the code: a knob set's prefix, completed by each role.
                const KnobImageSet* set = nullptr;

                // Trailing whitespace is ignored on both sides, so "main knob " matches its set,
                // but "fine knobs " matches none.
                for (const auto& candidate : getKnobImageSets())
                    if (juce::String (std::string (candidate.prefix)).trimEnd() == jname.trimEnd())
                        set = &candidate;

                if (set == nullptr)
                {
                    // The prefix keeps its trailing space, so "./Resources/fineKnob/fine knobs "
                    // is reported with two spaces before the parenthesis, exactly as the last test
                    // expects.
                    problems.add (where + jname + " (a name's start that completes no listed picture)");
                    continue;
                }

                // Each role the matched set has must complete to a listed picture, prefix + role +
                // ".png"; the report is built from the scanned name jname, not from set->prefix.
                for (const auto role : getKnobLayerRoles())
                    if (knobSetHasRole (*set, role)
                        && findInventoryImage (std::string (set->prefix) + std::string (role) + ".png") == nullptr)
                        problems.add (where + jname + std::string (role) + ".png");
            }
        }
    }

    return problems;
}

TEST (ImageInventoryTest, EveryPictureIsBuiltAtItsSize)
{
    // The exact count of 147 means any picture added to or removed from the inventory must also
    // change this number.
    ASSERT_EQ (getImageInventory().size(), 147u);

    for (const auto& image : getImageInventory())
    {
        SCOPED_TRACE (std::string (image.path));
        const auto file = getBuiltPicture (image.path);
        ASSERT_TRUE (file.existsAsFile());

        juce::FileInputStream in (file);
        ASSERT_TRUE (in.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().canUnderstand (in));
        // canUnderstand reads the PNG header from the stream, so the stream is rewound before
        // decoding.
        in.setPosition (0);
        const auto picture = juce::PNGImageFormat().decodeImage (in);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), image.width);
        EXPECT_EQ (picture.getHeight(), image.height);

        // Something is drawn: a picture that is all transparent shows nothing.
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        auto drawn = false;

        // The scan stops at the first pixel with alpha above zero.
        for (int y = 0; y < picture.getHeight() && ! drawn; ++y)
            for (int x = 0; x < picture.getWidth() && ! drawn; ++x)
                drawn = pixels.getPixelColour (x, y).getAlpha() > 0;

        EXPECT_TRUE (drawn);
    }
}

TEST (ImageInventoryTest, TheBackgroundCoversTheWholeWindow)
{
    // The main component is opaque and draws nothing but this picture behind its controls.
    const auto& background = entry ("./Resources/bg.png");
    EXPECT_EQ (background.width, 1280);
    // The height is written as 784 - 24, which is 760.
    EXPECT_EQ (background.height, 784 - 24);

    const auto picture = juce::ImageFileFormat::loadFrom (getBuiltPicture (background.path));
    ASSERT_TRUE (picture.isValid());
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    int seeThrough = 0;

    // Every pixel must be fully opaque; the count of pixels with alpha below 255 must be zero.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            seeThrough += pixels.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;

    EXPECT_EQ (seeThrough, 0);
}

// For the main knob the ring centre is (128 + 62, 128 + 64) = (190,192), so every layer must be
// about 380 x 384 for its centre to fall within half a pixel; for the focus knob the shift gives
// (131.4,133).
TEST (ImageInventoryTest, KnobLayersTurnAboutTheDotRingsCentre)
{
    // The knob turns its gradient layers about their own centre and each dot about a pivot in the dot's
    // pixels, then moves the dot; both must meet, and the ring must stay inside the layers.
    struct KnobCase
    {
        std::string_view prefix;
        juce::Point<float> pivot, offset, shift;
    };

    const KnobCase cases[] {
        { "./Resources/mainKnob/main knob ",      { 128.0f, 128.0f }, { 62.0f, 64.0f }, {} },
        { "./Resources/fineKnob/fine knob ",      { 88.0f, 88.0f },   { 40.0f, 41.0f }, {} },
        { "./Resources/plugin/focus/focus knob ", { 96.4f, 96.0f },   { 44.0f, 44.0f }, { -9.0f, -7.0f } },
        { "./Resources/plugin/fine/fine knob ",   { 57.0f, 57.0f },   { 20.0f, 20.0f }, {} }
    };

    // One case per knob set, so adding a set to the inventory means adding a case here.
    ASSERT_EQ (getKnobImageSets().size(), std::size (cases));

    for (const auto& knob : cases)
    {
        SCOPED_TRACE (std::string (knob.prefix));
        const auto prefix = std::string (knob.prefix);
        const auto& base = entry (prefix + "base.png");
        const auto& dot = entry (prefix + "dot on.png");
        const auto ringCentre = knob.pivot + knob.offset + knob.shift;
        const auto sets = getKnobImageSets();
        // Sets are matched on the exact prefix string, trailing space included.
        const auto set = std::find_if (sets.begin(), sets.end(), [&] (const auto& s) { return s.prefix == knob.prefix; });
        ASSERT_NE (set, sets.end());

        for (const auto& role : getKnobLayerRoles())
        {
            // The lit dot has its own size and is checked below, and a role the set lacks has no
            // layer to compare.
            if (role == "dot on" || ! knobSetHasRole (*set, role))
                continue;

            const auto& layer = entry (prefix + std::string (role) + ".png");
            EXPECT_EQ (layer.width, base.width) << role;
            EXPECT_EQ (layer.height, base.height) << role;
            EXPECT_LE (ringCentre.getDistanceFrom ({ (float) layer.width * 0.5f, (float) layer.height * 0.5f }), 0.5f) << role;
        }

        EXPECT_EQ (dot.width, dot.height);
        const auto halfDot = (float) dot.width * 0.5f;
        // ringRadius is the distance from the pivot to the centre of the square dot; reach adds
        // half the dot, and it must fit between the ring centre and each edge of the base, with
        // half a pixel to spare.
        const auto ringRadius = knob.pivot.getDistanceFrom ({ halfDot, halfDot });
        const auto reach = ringRadius + halfDot;
        EXPECT_LE (reach, ringCentre.x + 0.5f);
        EXPECT_LE (reach, ringCentre.y + 0.5f);
        EXPECT_LE (reach, (float) base.width - ringCentre.x + 0.5f);
        EXPECT_LE (reach, (float) base.height - ringCentre.y + 0.5f);
    }

    // The check box draws the focus knob's dots at their own size in a 28-pixel box, its caption after the wider.
    const auto& on = entry ("./Resources/mainKnob/main knob dot on.png");
    const auto& off = entry ("./Resources/mainKnob/main knob dot off.png");
    // The lit and unlit dots must have the same size as well as fit the box.
    EXPECT_EQ (on.width, off.width);
    EXPECT_EQ (on.height, off.height);
    EXPECT_LE (on.height, 28);
}

TEST (ImageInventoryTest, MeterRowsFitTheMeter)
{
    constexpr int meterWidth = 58, meterHeight = 347, numLeds = 41;
    const std::string meter = "./Resources/suppressionMeter/";
    const auto& readout = entry (meter + "suppressionIndincatorBase.png");
    const auto& glow = entry (meter + "suppressionIndincatorGlow.png");
    const auto& headerOn = entry (meter + "suppressionMeterHeaderOn.png");
    const auto& headerOff = entry (meter + "suppressionMeterHeaderOff.png");
    const auto& ledOn = entry (meter + "suppressionMeterLedOn.png");
    const auto& ledOff = entry (meter + "suppressionMeterLedOff.png");

    const auto top = headerOn.height + readout.height;
    // For example, if top were 54, (347 - 54) / 41 = 7.15 would round to a step of 7; each LED
    // must be shorter than the step, and 41 steps plus the dark header must fit in 347.
    const auto step = juce::roundToInt ((double) (meterHeight - top) / numLeds);
    EXPECT_LT (ledOn.height, step);
    EXPECT_LE (top + step * numLeds + headerOff.height, meterHeight);

    // Lit and dark rows replace each other; pictures centred at their own size land on whole pixels.
    EXPECT_EQ (headerOn.height, headerOff.height);
    EXPECT_EQ (ledOn.height, ledOff.height);
    EXPECT_LE (glow.height, readout.height);

    // Rows are centred in 58 - 3 = 55 columns, so each width must be at most 55 with an even
    // remainder; a width of 51, for example, leaves 2 pixels on each side.
    for (const auto* row : { &headerOn, &headerOff, &ledOn, &ledOff })
    {
        SCOPED_TRACE (std::string (row->path));
        EXPECT_LE (row->width, meterWidth - 3);
        EXPECT_EQ ((meterWidth - 3 - row->width) % 2, 0);
    }

    // The readout and its glow are centred across all 58 columns, so 58 minus each width must be
    // even.
    for (const auto* window : { &readout, &glow })
        EXPECT_EQ ((meterWidth - window->width) % 2, 0) << window->path;
}

TEST (ImageInventoryTest, StretchedPicturesHoldTheirCaps)
{
    const std::pair<std::string_view, int> threeSliced[] {
        { "./Resources/combobox/comboboxNormal.png", 20 + 40 },
        { "./Resources/combobox/comboboxHover.png", 20 + 40 },
        { "./Resources/combobox/comboboxActiveTop.png", 40 },
        { "./Resources/combobox/comboboxActiveBottom.png", 40 },
        { "./Resources/combobox/comboboxActiveTopItem.png", 40 },
        { "./Resources/combobox/comboboxActiveTopSelectedItem.png", 40 },
        { "./Resources/combobox/comboboxActiveMidItem.png", 40 },
        { "./Resources/combobox/comboboxActiveMidSelectedItem.png", 40 },
        { "./Resources/combobox/comboboxActiveBottomItem.png", 40 },
        { "./Resources/combobox/comboboxActiveBottomSelectedItem.png", 40 },
        { "./Resources/progressBar/progressBarEmpty.png", 20 },
        { "./Resources/progressBar/progressBarFilled.png", 20 },
        { "./Resources/popUp/popUpBase.png", 40 },
        { "./Resources/button/buttonNormal.png", 40 },
        { "./Resources/button/buttonHover.png", 40 }
    };

    // Each picture must be wider than its listed cap total so that a middle is left to stretch;
    // comboboxNormal, with 20 + 40 = 60, needs at least 61.
    for (const auto& [path, caps] : threeSliced)
        EXPECT_GT (entry (path).width, caps) << path;

    // The popup strips fill the menu's 2-pixel border; the rows keep the lists' item height.
    EXPECT_EQ (entry ("./Resources/combobox/comboboxActiveTop.png").height, 2);
    EXPECT_EQ (entry ("./Resources/combobox/comboboxActiveMidItem.png").height, 25);

    // Scroll bars are 12 thick; the caps of a thumb fit the smallest thumb (16 across, 12 down).
    const std::string bar = "./Resources/scrollbar/scrollbar";

    // For both the path and the thumb, the horizontal pieces are 12 high and the vertical ones 12
    // wide, and their caps fit a 16 x 12 thumb.
    for (const auto* part : { "Path", "Selector" })
    {
        const auto& left = entry (bar + "Horizontal" + part + "Left.png");
        const auto& right = entry (bar + "Horizontal" + part + "Right.png");
        const auto& top = entry (bar + "Vertical" + part + "Top.png");
        const auto& bottom = entry (bar + "Vertical" + part + "Bottom.png");
        EXPECT_LE (left.width + right.width, 16) << part;
        EXPECT_LE (top.height + bottom.height, 12) << part;

        for (const auto* piece : { &left, &right, &entry (bar + "Horizontal" + part + "Mid.png") })
            EXPECT_EQ (piece->height, 12) << piece->path;

        for (const auto* piece : { &top, &bottom, &entry (bar + "Vertical" + part + "Mid.png") })
            EXPECT_EQ (piece->width, 12) << piece->path;
    }

    // The tooltip's text starts 8 below its top, inside the box under the arrow; the corners are the 3 x 3 the box leaves open.
    EXPECT_LE (entry ("./Resources/tooltip/tooltipArrow.png").height, 8);

    // Each of the four tooltip corners must be exactly 3 x 3.
    for (const auto* corner : { "NW", "NE", "SW", "SE" })
    {
        const auto& image = entry (std::string ("./Resources/tooltip/tooltipCorner") + corner + ".png");
        EXPECT_EQ (image.width, 3);
        EXPECT_EQ (image.height, 3);
    }
}

TEST (ImageInventoryTest, SourcesLoadOnlyListedPictures)
{
    // Whatever of the interface and the shell exists; names added later are checked as they come.
    const juce::File root (TARVOLIN_SOURCE_DIR);
    // Checking for ImageInventory.cpp confirms that TARVOLIN_SOURCE_DIR points at the source tree,
    // since scanning a wrong folder would find nothing and pass.
    ASSERT_TRUE (root.getChildFile ("tools/ImageInventory.cpp").existsAsFile());

    // Problems are joined with newlines, so each unlisted name shows on its own line in the
    // failure message.
    const auto problems = findUnlistedPictureNames (root, { "ui", "app" });
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

TEST (ImageInventoryTest, SourceScanReportsUnlistedNames)
{
    TemporaryFolder sources;
    const auto write = [&] (const juce::String& path, const juce::String& text)
    {
        const auto file = sources.getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    };

    // bg.png is listed and "main knob " completes through its set, so neither is reported;
    // buttonPressed.png and the "fine knobs " prefix are reported.
    write ("ui/controls/Knob.cpp",
           "const char* prefix = \"./Resources/mainKnob/main knob \";\n"
           "auto base = getResourceFile (\"./Resources/bg.png\");\n"
           "auto pressed = getResourceFile (\"./Resources/button/buttonPressed.png\");\n"
           "auto wrong = juce::String (\"./Resources/fineKnob/fine knobs \") + role + \".png\";\n");
    // The .pdf is skipped because its file part contains a dot, and "Htom_" is skipped because its
    // folder holds no listed picture.
    write ("app/Help.h",
           "auto manual = getResourceFile (\"./Resources/tarvolinManual.pdf\");\n"
           "auto help = \"./Resources/ov/ovHelpButtonNormal.png\";\n"
           "auto data = \"./Resources/resources01/Htom_\";\n");
    // The engine folder is outside { "ui", "app" }, so the same unlisted name here is never
    // reported.
    write ("engine/Elsewhere.cpp", "auto ignored = \"./Resources/button/buttonPressed.png\";\n");

    const auto problems = findUnlistedPictureNames (sources.getFolder(), { "ui", "app" });
    EXPECT_EQ (problems.joinIntoString ("\n"),
               juce::String ("ui/controls/Knob.cpp: ./Resources/button/buttonPressed.png\n"
                             "ui/controls/Knob.cpp: ./Resources/fineKnob/fine knobs  (a name's start that completes no listed picture)"));
}
}
