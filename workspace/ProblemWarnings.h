#pragma once

#include "workspace/UserPrompts.h"

#include <juce_core/juce_core.h>

namespace TarvolinProblemReport
{
    /** Shows the listed problems, one warning per code from 0 to 11 (its
        message as the title, its files as the text, one "OK" button), and
        empties the list. Codes 8 and 10 carry a "Don't show this warning
        again." box and are skipped unseen when switched off; returns the codes
        whose box was ticked. Message thread only, after the jobs that added
        entries have finished. */
    juce::Array<int> showWarnings (UserPrompts& prompts, juce::Array<int> switchedOffCodes);
}
