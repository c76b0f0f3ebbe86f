#include "TarvolinMainComponent.h"

TarvolinMainComponent::TarvolinMainComponent()
{
    setSize (width, height);
}

TarvolinMainComponent::~TarvolinMainComponent() = default;

void TarvolinMainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
}
