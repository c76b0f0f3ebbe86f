/*
 * One function-local mutex keeps lines from concurrent threads whole; each line is flushed.
 */
#include "engine/files/Diagnostics.h"

#include <iostream>
#include <mutex>

void printDiagnostic (const juce::String& line)
{
    static std::mutex outputLock;
    const std::scoped_lock lock (outputLock);
    std::cout << line << std::endl;
}
