/*
 * Keeps one constant table of every picture the program loads, with the size the generator draws
 * it at, plus the four knob sets and the nine layer roles that knob file names are built from. The
 * generator walks getImageInventory in table order, drawing and writing each entry at its width
 * and height, and uses findInventoryImage to report painters whose path is not listed. A knob file
 * name is a set's prefix, a role and ".png", and knobSetHasRole drops "base disabled" for the sets
 * that have no such file. All tables are constexpr arrays handed out as spans, so there is no
 * state to change and no call order to keep.
 */
#include "tools/ImageInventory.h"

#include <algorithm>
#include <array>

namespace
{
    // Table order is the order the generator draws and writes the files, and findInventoryImage
    // returns only the first entry for a path. Only the plugin knob sets pass a fourth field;
    // every other entry keeps optional false. For three-sliced pictures the stretched middle is
    // the width less both caps: combo box 95 − 20 − 40 = 35, its rows 95 − 20 − 20 = 55, push
    // buttons 90 − 20 − 20 = 50, progress bar 280 − 10 − 10 = 260. The main knob base is 380 by
    // 384, so its layers turn about (190, 192).
    constexpr InventoryImage inventory[] {
        // Combo box and its list rows: three-sliced with caps 20 and 40 (box) or 20 and 20 (rows and strips).
        { "./Resources/combobox/comboboxNormal.png", 95, 30 },
        { "./Resources/combobox/comboboxHover.png", 95, 30 },
        { "./Resources/combobox/comboboxActiveTop.png", 95, 2 },
        { "./Resources/combobox/comboboxActiveBottom.png", 95, 2 },
        { "./Resources/combobox/comboboxActiveTopItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveTopSelectedItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveMidItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveMidSelectedItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveBottomItem.png", 95, 25 },
        { "./Resources/combobox/comboboxActiveBottomSelectedItem.png", 95, 25 },

        // Tooltip: arrow and corners drawn at their own size around a box 27 or 41 high.
        { "./Resources/tooltip/tooltipArrow.png", 12, 6 },
        { "./Resources/tooltip/tooltipCornerNW.png", 3, 3 },
        { "./Resources/tooltip/tooltipCornerNE.png", 3, 3 },
        { "./Resources/tooltip/tooltipCornerSW.png", 3, 3 },
        { "./Resources/tooltip/tooltipCornerSE.png", 3, 3 },

        // Scroll bars, 12 thick: caps at their own size, middles tiled.
        { "./Resources/scrollbar/scrollbarHorizontalPathLeft.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalPathMid.png", 4, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalPathRight.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarVerticalPathTop.png", 12, 6 },
        { "./Resources/scrollbar/scrollbarVerticalPathMid.png", 12, 4 },
        { "./Resources/scrollbar/scrollbarVerticalPathBottom.png", 12, 6 },
        { "./Resources/scrollbar/scrollbarHorizontalSelectorLeft.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalSelectorMid.png", 4, 12 },
        { "./Resources/scrollbar/scrollbarHorizontalSelectorRight.png", 6, 12 },
        { "./Resources/scrollbar/scrollbarVerticalSelectorTop.png", 12, 6 },
        { "./Resources/scrollbar/scrollbarVerticalSelectorMid.png", 12, 4 },
        { "./Resources/scrollbar/scrollbarVerticalSelectorBottom.png", 12, 6 },

        // Progress bar (caps 10 and 10), alert and settings panel, push buttons (caps 20 and 20), A/B switch.
        { "./Resources/progressBar/progressBarEmpty.png", 280, 22 },
        { "./Resources/progressBar/progressBarFilled.png", 280, 22 },
        { "./Resources/popUp/popUpBase.png", 448, 250 },
        { "./Resources/button/buttonNormal.png", 90, 30 },
        { "./Resources/button/buttonHover.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchANormal.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchAHover.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchBNormal.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchBHover.png", 90, 30 },
        { "./Resources/abSwitch/abSwitchDisabled.png", 90, 30 },

        // Sliders: the path at its own height, the thumb centred on it.
        { "./Resources/slider/slider path.png", 236, 8 },
        { "./Resources/slider/slider path fill.png", 236, 8 },
        { "./Resources/slider/slider path vertical.png", 8, 125 },
        { "./Resources/slider/slider knob.png", 22, 22 },

        // The focus knob: every layer as large as the base, so the turned layers stay concentric with the dot ring.
        { "./Resources/mainKnob/main knob base.png", 380, 384 },
        { "./Resources/mainKnob/main knob base disabled.png", 380, 384 },
        { "./Resources/mainKnob/main knob mid gradient.png", 380, 384 },
        { "./Resources/mainKnob/main knob top light detail.png", 380, 384 },
        { "./Resources/mainKnob/main knob top shadow.png", 380, 384 },
        { "./Resources/mainKnob/main knob top gradient.png", 380, 384 },
        { "./Resources/mainKnob/main knob top gradient disabled.png", 380, 384 },
        { "./Resources/mainKnob/main knob top light.png", 380, 384 },
        { "./Resources/mainKnob/main knob dot on.png", 24, 24 },

        // The fine knob.
        { "./Resources/fineKnob/fine knob base.png", 256, 258 },
        { "./Resources/fineKnob/fine knob mid gradient.png", 256, 258 },
        { "./Resources/fineKnob/fine knob top light detail.png", 256, 258 },
        { "./Resources/fineKnob/fine knob top shadow.png", 256, 258 },
        { "./Resources/fineKnob/fine knob top gradient.png", 256, 258 },
        { "./Resources/fineKnob/fine knob top gradient disabled.png", 256, 258 },
        { "./Resources/fineKnob/fine knob top light.png", 256, 258 },
        { "./Resources/fineKnob/fine knob dot on.png", 16, 16 },

        // Knob sets for dot counts that no control of the program has.
        { "./Resources/plugin/focus/focus knob base.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob mid gradient.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob top light detail.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob top shadow.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob top gradient.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob top gradient disabled.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob top light.png", 263, 266, true },
        { "./Resources/plugin/focus/focus knob dot on.png", 24, 24, true },
        { "./Resources/plugin/fine/fine knob base.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob mid gradient.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob top light detail.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob top shadow.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob top gradient.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob top gradient disabled.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob top light.png", 154, 154, true },
        { "./Resources/plugin/fine/fine knob dot on.png", 18, 18, true },

        // Check box, unticked; the ticked box draws the focus knob's lit dot.
        { "./Resources/mainKnob/main knob dot off.png", 24, 24 },

        // Suppression meter: the heights fix the rows (read-out 36 + header 8, then a row every 7 pixels);
        // the LEDs and headers are centred in a 55-pixel column, so an odd width lands on whole pixels.
        { "./Resources/suppressionMeter/suppressionMeterBase.png", 58, 347 },
        { "./Resources/suppressionMeter/suppressionIndincatorBase.png", 58, 36 },
        { "./Resources/suppressionMeter/suppressionIndincatorGlow.png", 58, 36 },
        { "./Resources/suppressionMeter/suppressionMeterHeaderOn.png", 45, 8 },
        { "./Resources/suppressionMeter/suppressionMeterHeaderOff.png", 45, 8 },
        { "./Resources/suppressionMeter/suppressionMeterLedOn.png", 45, 5 },
        { "./Resources/suppressionMeter/suppressionMeterLedOff.png", 45, 5 },

        // File browser: rows 42 high, tiled or stretched; edges at their own size.
        { "./Resources/fileBrowser/fileBrowserTrackEmpty.png", 135, 42 },
        { "./Resources/fileBrowser/fileBrowserTrackNormal.png", 135, 42 },
        { "./Resources/fileBrowser/fileBrowserTrackHover.png", 135, 42 },
        { "./Resources/fileBrowser/fileBrowserTrackSelected.png", 135, 42 },
        { "./Resources/fileBrowser/fileBrowserTrackTop.png", 135, 6 },
        { "./Resources/fileBrowser/fileBrowserTrackBottom.png", 135, 6 },
        { "./Resources/fileBrowser/fileBrowserChannelEmpty.png", 285, 42 },
        { "./Resources/fileBrowser/fileBrowserChannelNormal.png", 285, 42 },
        { "./Resources/fileBrowser/fileBrowserChannelHover.png", 285, 42 },
        { "./Resources/fileBrowser/fileBrowserChannelSelected.png", 285, 42 },
        { "./Resources/fileBrowser/fileBrowserChannelTop.png", 285, 6 },
        { "./Resources/fileBrowser/fileBrowserChannelBottom.png", 285, 6 },
        { "./Resources/fileBrowser/fileBrowserChannelInsert.png", 285, 6 },

        // Buttons inside browser rows and the waveform viewer.
        { "./Resources/fileBrowser/fileBrowserTrackCloseNormal.png", 16, 18 },
        { "./Resources/fileBrowser/fileBrowserTrackCloseHover.png", 16, 18 },
        { "./Resources/exportChannel/exportChannelNormal.png", 28, 28 },
        { "./Resources/exportChannel/exportChannelHover.png", 28, 28 },
        { "./Resources/exportChannel/exportChannelActive.png", 28, 28 },
        { "./Resources/normaliseWaveform/normaliseWaveformNormal.png", 28, 28 },
        { "./Resources/normaliseWaveform/normaliseWaveformHover.png", 28, 28 },
        { "./Resources/normaliseWaveform/normaliseWaveformActive.png", 28, 28 },

        // Folder Setup page: the export switch carries its caption.
        { "./Resources/exportGroupButton/exportOff.png", 358, 30 },
        { "./Resources/exportGroupButton/exportOver.png", 358, 30 },
        { "./Resources/exportGroupButton/exportOn.png", 358, 30 },

        // Main window: fixed panels, captions and the background, at their bounds.
        { "./Resources/ov/ostrevane.png", 1280, 24 },
        { "./Resources/mainKnob/focus.png", 40, 10 },
        { "./Resources/mainKnob/focus disabled.png", 40, 10 },
        { "./Resources/fineKnob/fine.png", 64, 10 },
        { "./Resources/fineKnob/fine disabled.png", 64, 10 },
        { "./Resources/fileBrowser/fileBrowserHeader.png", 418, 28 },
        { "./Resources/bg.png", 1280, 760 },

        // Main window image buttons, at their bounds.
        { "./Resources/bypass/bypass.png", 87, 32 },
        { "./Resources/bypass/bypass over.png", 87, 32 },
        { "./Resources/bypass/bypass on.png", 87, 32 },
        { "./Resources/previousButton/previous.png", 102, 55 },
        { "./Resources/previousButton/previous over.png", 102, 55 },
        { "./Resources/previousButton/previous down.png", 102, 55 },
        { "./Resources/nextButton/next.png", 102, 55 },
        { "./Resources/nextButton/next over.png", 102, 55 },
        { "./Resources/nextButton/next down.png", 102, 55 },
        { "./Resources/playButton/play.png", 170, 55 },
        { "./Resources/playButton/play over.png", 170, 55 },
        { "./Resources/playButton/play down.png", 170, 55 },
        { "./Resources/processButton/process.png", 206, 55 },
        { "./Resources/processButton/process over.png", 206, 55 },
        { "./Resources/processButton/process on.png", 206, 55 },
        { "./Resources/exportButton/export.png", 206, 55 },
        { "./Resources/exportButton/export over.png", 206, 55 },
        { "./Resources/exportButton/export on.png", 206, 55 },
        { "./Resources/slider/slider plus.png", 11, 11 },
        { "./Resources/slider/slider minus.png", 11, 11 },
        { "./Resources/clip/clipOff.png", 41, 41 },
        { "./Resources/clip/clipOn.png", 41, 41 },
        { "./Resources/ov/ovSiteButtonNormal.png", 124, 24 },
        { "./Resources/ov/ovSiteButtonHover.png", 124, 24 },
        { "./Resources/ov/ovSiteButtonClicked.png", 124, 24 },
        { "./Resources/ov/ovStoreButtonNormal.png", 24, 24 },
        { "./Resources/ov/ovStoreButtonHover.png", 24, 24 },
        { "./Resources/ov/ovStoreButtonClicked.png", 24, 24 },
        { "./Resources/ov/ovHelpButtonNormal.png", 24, 24 },
        { "./Resources/ov/ovHelpButtonHover.png", 24, 24 },
        { "./Resources/ov/ovHelpButtonClicked.png", 24, 24 },
        { "./Resources/selectFiles/selectFilesNormal.png", 119, 29 },
        { "./Resources/selectFiles/selectFilesHover.png", 119, 29 },
        { "./Resources/selectFiles/selectFilesActive.png", 119, 29 },
    };

    // Only the main knob set has its own disabled base, and the other three set hasDisabledBase to
    // false. Each prefix ends in a space, which separates it from the role:
    // "./Resources/mainKnob/main knob " + "top light" + ".png" gives the listed "main knob top
    // light.png". Every name built this way has to match an inventory path exactly.
    constexpr std::array<KnobImageSet, 4> knobSets {{
        { "./Resources/mainKnob/main knob ", true },
        { "./Resources/fineKnob/fine knob ", false },
        { "./Resources/plugin/focus/focus knob ", false },
        { "./Resources/plugin/fine/fine knob ", false }
    }};

    // With nine roles, the main knob set names nine files and each of the other sets names eight,
    // which matches the inventory's eight entries for fineKnob, plugin/focus and plugin/fine.
    // "main knob dot off.png" is not a role; it is listed separately for the check box. "top
    // gradient disabled" is a role every set has; only "base disabled" depends on the set.
    constexpr std::array<std::string_view, 9> knobRoles {
        "base", "base disabled", "mid gradient", "top light detail", "top shadow",
        "top gradient", "top gradient disabled", "top light", "dot on"
    };
}

// The span covers the whole static array, so it stays valid for the life of the program and
// callers can hold on to it.
std::span<const InventoryImage> getImageInventory() noexcept
{
    return inventory;
}

// Returns a pointer into the static table, never a copy, so the pointer stays valid for the life
// of the program.
const InventoryImage* findInventoryImage (std::string_view path) noexcept
{
    // This is a linear scan that compares string contents exactly, including the leading "./" and
    // the case. So "Resources/bg.png" without "./" finds nothing. The generator's painter check
    // calls it once per painter, each time walking up to the whole table.
    const auto found = std::find_if (std::begin (inventory), std::end (inventory),
                                     [path] (const auto& image) { return image.path == path; });
    // std::begin on a built-in array yields a plain pointer, so the iterator that was found is
    // already the pointer returned. The end position becomes nullptr.
    return found != std::end (inventory) ? found : nullptr;
}

// The span covers all four knob sets, in the order the table lists them.
std::span<const KnobImageSet> getKnobImageSets() noexcept
{
    return knobSets;
}

// The span covers all nine roles, in the order the knob loads its layers.
std::span<const std::string_view> getKnobLayerRoles() noexcept
{
    return knobRoles;
}

// For example, the fine knob set with the role "base disabled" gives false, and with any other
// role it gives true. The main knob set gives true for every role.
bool knobSetHasRole (const KnobImageSet& set, std::string_view role) noexcept
{
    // The role must match "base disabled" exactly. Any other spelling counts as a role that every
    // set has.
    return set.hasDisabledBase || role != "base disabled";
}
