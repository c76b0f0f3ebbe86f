// The child process of the analysis folder tests, run as an ordinary user
// where the test runs as root (root writes into any folder, whatever its
// modes):
//
//     tarvolin_analysis_folder_child FOLDER
//
// opens a group that can be analysed, with FOLDER as the temporary-files
// folder, asks for its analysis, and writes to the standard output what the
// user was told ("warning: " and the message, one line each) and how many
// jobs ran ("jobs: " and the count).
#include "support/WorkspaceTestBench.h"
#include "workspace/TarvolinSettings.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    int result = 1;
    {
        WorkspaceTestBench bench;
        bench.writeSettings ({ { TarvolinWorkspace::analysisTipsKey, "FALSE" } });
        TarvolinSettings::getInstance().setPath (TarvolinSettings::Field::tempFileLocation, juce::String::fromUTF8 (argv[1]));
        auto& workspace = bench.makeWorkspace();

        const auto file = bench.writeGroupFile ("kit.vrk", { { "Kick", 20000, false, DrumType::kick } });

        if (workspace.openGroup (file.getFullPathName()) != nullptr)
        {
            workspace.analyseGroupWithChecks();

            for (const auto& asked : bench.prompts.getQuestions())
                std::printf ("%s: %s\n", asked.question.title == "Warning" ? "warning" : "question",
                             asked.question.message.toRawUTF8());

            std::printf ("jobs: %d\n", (int) bench.prompts.getJobs().size());
            result = 0;
        }
        else
        {
            std::fprintf (stderr, "the group did not open\n");
        }
    }

    std::fflush (stdout);
    return result;
}
