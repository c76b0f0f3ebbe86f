#pragma once

/**
    The program's own web pages, in one place: the help menu, the two
    buttons of the top bar and the contact command open these and no other
    address.

    The reserved ".example" domains keep every link pointing at nobody
    else's site until the real pages exist.
*/
namespace TarvolinWebAddresses
{
    /** The distributor's main page. */
    inline constexpr const char* distributorHome     = "https://ostrevane.example/";

    /** The distributor's page of this program, and its download section. */
    inline constexpr const char* productPage         = "https://ostrevane.example/tarvolin/";
    inline constexpr const char* productDownloads    = "https://ostrevane.example/tarvolin/#downloads";

    /** The maker's page of this program, and its contact page. */
    inline constexpr const char* makerProductPage    = "https://tarvolin.example/";
    inline constexpr const char* makerContact        = "https://tarvolin.example/contact/";
}
