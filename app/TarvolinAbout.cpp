/*
 * Builds the About box's text: the revision comes from a macro of a header generated at build
 * time, the notice is a fixed list of paragraphs, and getMessage puts the version and revision in
 * front of that notice.
 */
#include "app/TarvolinAbout.h"

#include "TarvolinSourceRevision.h"

namespace TarvolinAbout
{
juce::String getSourceRevision()
{
    return TARVOLIN_SOURCE_REVISION;
}

juce::String getNotice()
{
    // Each empty string becomes an empty line once the list is joined with "\n", so it sets the
    // paragraphs apart by a blank line.
    return juce::StringArray {
        "Tarvolin reduces the bleed between the microphones of multitrack drum recordings.",
        "",
        "Copyright (c) Tarvolin.",
        "Tarvolin is free software under the GNU General Public License, version 3 or any later version "
            "(GPL-3.0-or-later): you may pass it on and change it under its terms. It comes with no warranty.",
        "https://www.gnu.org/licenses/gpl-3.0.html",
        "",
        "Built with:",
        "JUCE - GNU General Public License v3 (core modules: ISC License)",
        "FFTW - GNU General Public License v2 or later",
        "OpenBLAS - BSD 3-Clause License"
    }.joinIntoString ("\n");
}

juce::String getMessage()
{
    return juce::String ("\n Version: ") + version + " (rev. " + getSourceRevision() + ")\n \n" + getNotice();
}
}
