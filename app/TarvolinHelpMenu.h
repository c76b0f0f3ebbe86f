#pragma once

#include "workspace/UserPrompts.h"

#include <vector>

/**
    The help button's menu: the manual, then the program's web pages. The main
    component shows it and opens what was chosen; this says what it holds.

    Plain data; any thread.
*/
namespace TarvolinHelpMenu
{
    enum ItemId
    {
        openManual = 1,
        productInfo,
        downloadUpdates,
        distributorWebsite,
        makerWebsite
    };

    inline constexpr int itemHeight = 25;
    inline constexpr const char* manualPath = "./Resources/tarvolinManual.pdf";

    /** The items, top to bottom, a separator after the manual. */
    std::vector<UserPrompts::MenuItem> getItems();

    /** The address of a web page item; empty for the manual and anything else. */
    juce::String getWebPage (int itemId);
}
