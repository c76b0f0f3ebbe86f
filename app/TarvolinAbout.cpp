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
    return juce::StringArray {
        "Tarvolin reduces the bleed between the microphones of multitrack drum recordings.",
        "Copyright (c) Tarvolin. All rights reserved.",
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
