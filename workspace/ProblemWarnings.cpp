/*
 * Walks the report's codes in order and asks one question for each code that has files. The codes
 * whose box was ticked are collected and returned.
 */
#include "workspace/ProblemWarnings.h"
#include "engine/files/TarvolinProblemReport.h"

namespace TarvolinProblemReport
{

juce::Array<int> showWarnings (UserPrompts& prompts, juce::Array<int> switchedOffCodes)
{
    juce::Array<int> ticked;

    for (int value = differentBitDepths; value <= largeGroupWarning; ++value)
    {
        const auto code = static_cast<Code> (value);
        const auto files = getFilesWithCode (code);

        if (files.isEmpty())
            continue;

        const bool switchable = code == shortTracksWarning || code == longTracksWarning;

        if (switchable && switchedOffCodes.contains (code))
            continue;

        UserPrompts::Question question { getMessageForCode (code), files, { { "OK", 0, UserPrompts::Key::none } }, {} };

        if (switchable)
            question.checkBoxText = "Don't show this warning again.";

        // Only switchable codes are recorded, because the other questions carry no box.
        if (prompts.ask (question).ticked && switchable)
            ticked.add (code);
    }

    // Emptied even for codes skipped as switched off, so their entries are not shown later.
    clear();
    return ticked;
}

}
