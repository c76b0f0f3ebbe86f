// The real problem warning: the alert with its check box, ticked and closed with OK.
#include "engine/files/TarvolinProblemReport.h"
#include "support/ImageProbes.h"
#include "support/ModalHelpers.h"
#include "support/PictureResources.h"
#include "ui/controls/TarvolinCheckBox.h"
#include "ui/dialogs/DesktopUserPrompts.h"
#include "ui/look/TarvolinLookAndFeel.h"
#include "workspace/ProblemWarnings.h"

#include <gtest/gtest.h>

namespace
{
using namespace TarvolinProblemReport;

TEST (ProblemWarningDialog, TicksItsBoxAndClosesWithOK)
{
    if (! ModalHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Empties the problem report, so only the two problems added below are present when the
    // warning is shown.
    clear();
    PictureResources resources;
    TarvolinLookAndFeel lf;
    // Installs lf as the default look for the rest of the test, so the alert is drawn with it.
    ModalHelpers::ScopedDefaultLookAndFeel installed (lf);
    DesktopUserPrompts desktop;

    // Two files are reported under one code, and the result below holds that code once.
    addProblem ("/home/engineer/sessions/live at the roundhouse/Kick In.wav", longTracksWarning);
    addProblem ("/home/engineer/sessions/live at the roundhouse/Overheads L.wav", longTracksWarning);

    juce::String title;
    bool wasTickedBeforeOK = false;

    ModalHelpers::WhenModal whenShown ([&] (juce::Component& alert)
    {
        title = alert.getName();
        auto* box = ModalHelpers::findChild<TarvolinCheckBox> (alert);
        ASSERT_NE (box, nullptr);
        box->triggerClick();

        // The state is read, the picture taken and OK pressed only after the messages that follow
        // the box's click have been delivered.
        juce::MessageManager::callAsync ([&alert, box, &wasTickedBeforeOK]
        {
            wasTickedBeforeOK = box->getToggleState();
            ImageProbes::writePicture (ImageProbes::snapshot (alert), "problem-warning");

            if (auto* ok = ModalHelpers::findButton (alert, "OK"))
                ok->triggerClick();
        });
    });

    // With the box ticked and OK pressed, showWarnings returns the warning's code, and the report
    // is empty afterwards.
    EXPECT_EQ (showWarnings (desktop, {}), juce::Array<int> { longTracksWarning });
    EXPECT_TRUE (whenShown.hasRun());
    EXPECT_TRUE (wasTickedBeforeOK);
    EXPECT_EQ (title, getMessageForCode (longTracksWarning));
    EXPECT_FALSE (hasProblems());
}
}
