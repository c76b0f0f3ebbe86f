#pragma once

#include <juce_core/juce_core.h>

/** Twelve random letters from 'a' to 'y', without extension: the name of a new
    working storage file. */
juce::String makeRandomName();

/** True for a file name that makeRandomName could have made: exactly twelve
    letters from 'a' to 'y', nothing else. The program deletes only files it
    named itself. */
bool isRandomName (const juce::String& fileName);
