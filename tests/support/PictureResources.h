#pragma once

#include "SolidColourResources.h"
#include "engine/files/ResourceFiles.h"

#include <memory>

/** For tests that also write pictures for people: the build's own images
    once the build draws them, else the solid-colour fixture of the skin. */
class PictureResources
{
public:
    PictureResources()
    {
        const juce::File built (TARVOLIN_BUILD_DIR);

        if (built.getChildFile ("Resources/popUp/popUpBase.png").existsAsFile())
            setResourceRootOverride (built);
        else
            fixture = std::make_unique<SolidColourResources> (SolidColourResources::skinFiles());
    }

    ~PictureResources()
    {
        if (fixture == nullptr)
            setResourceRootOverride ({});
    }

private:
    std::unique_ptr<SolidColourResources> fixture;

    JUCE_DECLARE_NON_COPYABLE (PictureResources)
};
