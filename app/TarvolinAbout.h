#pragma once

#include <juce_core/juce_core.h>

/**
    What the About box says: the program's version, the commit it was built
    from (taken when the program is built; "0000000" when the source was no
    git checkout), the notice (free software under the GNU GPL, version 3 or
    later) and the credits of the libraries it uses.

    Plain functions; any thread.
*/
namespace TarvolinAbout
{
    inline constexpr const char* version = "2.1.0";
    inline constexpr const char* title = "About tarvolin";

    /** Seven lowercase hex digits. */
    juce::String getSourceRevision();

    /** The notice and the credits, one paragraph a line. */
    juce::String getNotice();

    /** "\n Version: 2.1.0 (rev. 1234abc)\n \n" followed by the notice. */
    juce::String getMessage();
}
