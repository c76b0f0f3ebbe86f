#pragma once

#include <juce_core/juce_core.h>

/** Twelve random letters from 'a' to 'y', without extension: the name of a new
    working storage file. */
juce::String makeRandomName();
