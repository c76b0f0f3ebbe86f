/*
 * Describes the help button's menu and maps a chosen item to its web address; the ItemId values
 * from the header tie getItems and getWebPage together.
 */
#include "app/TarvolinHelpMenu.h"

#include "app/TarvolinWebAddresses.h"

namespace TarvolinHelpMenu
{
std::vector<UserPrompts::MenuItem> getItems()
{
    return {
        { openManual, "Open Manual...", true, false, false, {} },
        { 0, {}, true, false, true, {} },
        { productInfo, "Product Info...", true, false, false, {} },
        { downloadUpdates, "Download Updates...", true, false, false, {} },
        { distributorWebsite, "Ostrevane Website...", true, false, false, {} },
        { makerWebsite, "Tarvolin Website...", true, false, false, {} }
    };
}

juce::String getWebPage (int itemId)
{
    // openManual has no case here, so it falls to the empty default along with unknown ids.
    switch (itemId)
    {
        case productInfo:           return TarvolinWebAddresses::productPage;
        case downloadUpdates:       return TarvolinWebAddresses::productDownloads;
        case distributorWebsite:    return TarvolinWebAddresses::distributorHome;
        case makerWebsite:          return TarvolinWebAddresses::makerProductPage;
        default:                    return {};
    }
}
}
