// The benchmark of the analysis on drum recordings with known bleed.
//
//   tarvolin-bench scene SCENE_DIR (--kit KIT_FOLDER | --synth) [--seconds S] [--rate R] [--seed N] [--fill-every BARS]
//       renders a scene: SCENE_DIR/mics/*.wav and the truth of every close
//       microphone in SCENE_DIR/truth.
//   tarvolin-bench process IN_DIR OUT_DIR [--focus F] [--fine G] [--threads N]
//       imports every audio file of IN_DIR into one group (drum types from the
//       file names), analyses it and exports every track into OUT_DIR;
//       prints the time of each stage and the peak memory.
//   tarvolin-bench score SCENE_DIR OUT_DIR
//       compares the processed close microphones in OUT_DIR with the truth.
//
// bench/run-scene-bench.sh runs all of it over the known kits.

#include "BenchGroupFiles.h"
#include "BenchMeasures.h"
#include "DrumScene.h"
#include "engine/analysis/GroupAnalysis.h"
#include "engine/files/ResourceFiles.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using namespace BenchMeasures;

namespace
{
    // Prints all three command forms to stderr and returns 2, so that callers can return its value
    // directly as the exit status; other failures return 1, which keeps the two apart.
    int usage()
    {
        std::fprintf (stderr,
                      "usage: tarvolin-bench scene SCENE_DIR (--kit KIT_FOLDER | --synth) [--seconds S] [--rate R] [--seed N] [--fill-every BARS]\n"
                      "       tarvolin-bench process IN_DIR OUT_DIR [--focus F] [--fine G] [--threads N]\n"
                      "       tarvolin-bench score SCENE_DIR OUT_DIR\n");
        return 2;
    }

    // "--name value" options after the positional arguments.
    std::map<juce::String, juce::String> readOptions (int argc, char** argv, int first)
    {
        std::map<juce::String, juce::String> options;

        // Anything that does not begin with "--" is skipped, so stray positional words after the
        // expected ones are ignored.
        for (int i = first; i < argc; ++i)
        {
            const juce::String argument (argv[i]);

            if (! argument.startsWith ("--"))
                continue;

            // A name takes the next argument as its value unless that argument is itself an
            // option; otherwise it is a flag stored as "1". For example, "--synth --seed 7" gives
            // synth = "1" and seed = "7". A name given twice keeps its last value.
            const bool hasValue = i + 1 < argc && ! juce::String (argv[i + 1]).startsWith ("--");
            options[argument.substring (2)] = hasValue ? juce::String (argv[++i]) : juce::String ("1");
        }

        return options;
    }

    juce::File fileArgument (const char* text)
    {
        // Relative paths are resolved against the current working directory.
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    int makeScene (int argc, char** argv)
    {
        if (argc < 3)
            return usage();

        // The options start at index 3, after the command and SCENE_DIR.
        auto options = readOptions (argc, argv, 3);
        const auto folder = fileArgument (argv[2]);
        // The defaults are 60 s at 44100 Hz, seed 1 and a fill every 4 bars.
        const auto seconds = options.count ("seconds") ? options["seconds"].getDoubleValue() : 60.0;
        const auto rate = options.count ("rate") ? options["rate"].getDoubleValue() : 44100.0;
        const auto seed = options.count ("seed") ? (std::uint64_t) options["seed"].getLargeIntValue() : 1;
        const auto barsPerFill = options.count ("fill-every") ? options["fill-every"].getIntValue() : 4;

        DrumScene::Kit kit;
        juce::String error;

        // When both --kit and --synth are given, --kit wins. When neither is given, the usage
        // message is printed.
        if (options.count ("kit"))
        {
            if (! DrumScene::loadKit (fileArgument (options["kit"].toRawUTF8()), rate, kit, error))
            {
                std::fprintf (stderr, "%s\n", error.toRawUTF8());
                return 1;
            }
        }
        else if (options.count ("synth"))
        {
            // The same seed also drives the pattern and the render, so one seed reproduces the
            // whole synthesised scene.
            kit = DrumScene::synthesiseKit (rate, seed);
        }
        else
        {
            return usage();
        }

        // The clock starts after the kit is ready, so the printed time covers pattern, render and
        // writing but not kit loading.
        const auto start = std::chrono::steady_clock::now();
        // The length is truncated to whole samples, for example 60 s × 44100 Hz = 2,646,000
        // samples.
        const auto length = (std::int64_t) (seconds * rate);
        DrumScene::RenderOptions renderOptions;
        renderOptions.seed = seed;
        // A "--dry" flag turns off the reflections and the diffuse tail, and "--noise" replaces
        // the self-noise deviation.
        renderOptions.withRoom = options.count ("dry") == 0;
        if (options.count ("noise"))
            renderOptions.noiseLevel = options["noise"].getFloatValue();
        const auto scene = DrumScene::render (kit, DrumScene::makePattern (rate, length, seed, 110.0, barsPerFill), length, renderOptions);

        if (! DrumScene::writeScene (scene, folder, error))
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        std::printf ("scene of kit %s, %.0f s at %.0f Hz, written to %s in %.1f s\n", kit.name.toRawUTF8(), seconds, rate,
                     folder.getFullPathName().toRawUTF8(), secondsSince (start));
        return 0;
    }

    // Starts the peak over from the present use (Linux: clear_refs 5).
    bool resetPeakMemory()
    {
        // On Linux, writing "5" to clear_refs resets the process's peak resident size to its
        // present use. Where the file cannot be opened or written, good() is false after the
        // flush, and the caller then reports the peak as that of the whole process.
        std::ofstream clear ("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        return clear.good();
    }

    // The build writes Resources beside the bench's folder.
    void findResources()
    {
        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        // The loop climbs from the executable's folder until getParentDirectory returns the folder
        // itself, which is the root. The first ancestor that holds a Resources directory becomes
        // the override; if there is none, nothing is set.
        for (auto folder = executable.getParentDirectory(); folder.getParentDirectory() != folder; folder = folder.getParentDirectory())
            if (folder.getChildFile ("Resources").isDirectory())
            {
                setResourceRootOverride (folder);
                return;
            }
    }

    int process (int argc, char** argv)
    {
        if (argc < 4)
            return usage();

        // Options follow IN_DIR and OUT_DIR, so they start at index 4.
        auto options = readOptions (argc, argv, 4);
        const auto inputs = fileArgument (argv[2]);
        const auto outputs = fileArgument (argv[3]);
        // The defaults are focus 5 and fine 0; threads 0 is passed to GroupAnalysis unchanged.
        const auto focus = options.count ("focus") ? options["focus"].getFloatValue() : 5.0f;
        const auto fine = options.count ("fine") ? options["fine"].getFloatValue() : 0.0f;
        const auto threads = options.count ("threads") ? options["threads"].getIntValue() : 0;

        juce::ScopedJuceInitialiser_GUI juce;
        findResources();
        // Setting the keywords before import lets the guess below read the microphone names that
        // writeScene uses.
        TarvolinTrackAbbreviations::getInstance().setDefaultKeywords();

        // The search is not recursive, and sorting makes the import order the same on every run.
        auto files = inputs.findChildFiles (juce::File::findFiles, false, "*.wav;*.aif;*.aiff;*.caf");
        files.sort();

        if (files.isEmpty() || ! outputs.createDirectory())
        {
            std::fprintf (stderr, "no audio files in %s, or %s cannot be made\n", inputs.getFullPathName().toRawUTF8(),
                          outputs.getFullPathName().toRawUTF8());
            return 1;
        }

        // Working and analysis files go to a folder of their own.
        const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("tarvolin-bench-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        // A random hex suffix keeps concurrent runs from sharing working files. The folder is
        // removed at the end once the group is gone.
        work.createDirectory();

        // The thread is declared outside the inner block so it outlives the group that uses it.
        juce::TimeSliceThread readAheadThread ("read-ahead");
        int result = 0;

        {
            // The group lives in its own block so it is destroyed before its working folder is
            // deleted below.
            Group group ({}, readAheadThread, nullptr, nullptr, work);
            juce::String error;
            auto start = std::chrono::steady_clock::now();

            for (const auto& file : files)
            {
                const auto type = guessDrumTypeFromFileName (file.getFullPathName());

                if (! BenchGroupFiles::importAudioFile (group, file, type, error))
                {
                    std::fprintf (stderr, "%s\n", error.toRawUTF8());
                    return 1;
                }

                // Each file is listed with its guessed type, so a name that was read as the wrong
                // drum is visible in the output.
                std::printf ("  %-24s %s\n", file.getFileName().toRawUTF8(), getDrumTypeName (type).toRawUTF8());
            }

            std::printf ("import:        %7.2f s  (%d tracks of %.1f s at %.0f Hz)\n", secondsSince (start), group.getNumTracks(),
                         (double) group.getTotalLength() / group.getSampleRate(), group.getSampleRate());

            // The peak is reset right before the analysis so it measures only the analysis. Just
            // after a reset, the peak equals the present resident use, which is what "before"
            // prints.
            const bool peakReset = resetPeakMemory();
            const auto before = peakMegabytes();
            group.orderTracksForAnalysis();

            // The analysis data goes to a Tarvolin folder inside the working folder.
            GroupAnalysis analysis (group, work.getChildFile ("Tarvolin"), threads);
            double factorisationStart = 0.0, synthesisStart = 0.0;
            JobControl control;
            start = std::chrono::steady_clock::now();
            // Stage boundaries are inferred from progress. The first report above 0.1 marks the
            // start of factorisation and the first at or above 0.6 marks the start of synthesis;
            // 0.0 means not yet seen, so each mark is taken once. For example, reports of 0.12 at
            // 3.1 s and 0.6 at 9.4 s give 3.1 s and 6.3 s for the first two stages.
            control.onProgress = [&] (double progress)
            {
                if (progress > 0.1 && factorisationStart == 0.0)
                    factorisationStart = secondsSince (start);
                if (progress >= 0.6 && synthesisStart == 0.0)
                    synthesisStart = secondsSince (start);
            };

            const bool analysed = analysis.run (control) == JobOutcome::completed;
            const auto analysisTime = secondsSince (start);

            if (! analysed)
            {
                std::fprintf (stderr, "the analysis failed: %s\n", analysis.getProblem().toRawUTF8());
                result = 1;
            }
            else
            {
                std::printf ("analysis:      %7.2f s  (data files and first pass %.2f s, factorisation %.2f s, layers and writing %.2f s)\n",
                             analysisTime, factorisationStart, synthesisStart - factorisationStart, analysisTime - synthesisStart);
                std::printf ("peak memory during the analysis: %.0f MB%s\n", peakMegabytes(),
                             peakReset ? "" : " (of the whole process: the peak could not be reset)");
                std::printf ("  (resident before it: %.0f MB)\n", before);

                start = std::chrono::steady_clock::now();

                // The same knob values go to every track before export, and empty track slots are
                // skipped.
                for (int i = 0; i < group.getNumTracks(); ++i)
                    if (auto* track = group.getTrack (i).get())
                        track->setKnobValues (focus, fine, false);

                // A failed export sets exit status 1, but its time is still printed.
                if (! BenchGroupFiles::exportGroup (group, outputs, error))
                {
                    std::fprintf (stderr, "%s\n", error.toRawUTF8());
                    result = 1;
                }

                std::printf ("export:        %7.2f s  (focus %.2f, fine %.2f, into %s)\n", secondsSince (start), (double) focus,
                             (double) fine, outputs.getFullPathName().toRawUTF8());
            }
        }

        work.deleteRecursively();
        return result;
    }

    int score (int argc, char** argv)
    {
        if (argc < 4)
            return usage();

        // The truth is read from SCENE_DIR/truth, where writeScene put it.
        const auto truth = fileArgument (argv[2]).getChildFile ("truth");
        const auto outputs = fileArgument (argv[3]);
        double attenuation = 0.0, preservation = 0.0, error = 0.0;
        int count = 0;

        std::printf ("%-10s %14s %14s %12s %10s %10s\n", "track", "bleed att. dB", "target gain dB", "target SDR dB",
                     "silent s", "hits s");

        // Only the close microphones are scored, since the overheads have no truth files.
        for (int c = 0; c < DrumScene::numCloseMicrophones; ++c)
        {
            const auto name = DrumScene::getMicrophoneName (c);
            std::vector<float> target, bleed, output;
            double rate = 0.0, outputRate = 0.0;

            // A "<name>_Processed.wav" file is preferred, with the plain "<name>.wav" as the
            // fallback.
            auto outputFile = outputs.getChildFile (name + "_Processed.wav");

            if (! outputFile.existsAsFile())
                outputFile = outputs.getChildFile (name + ".wav");

            // If any of the three files cannot be read, that track is reported and left out of the
            // mean. Scoring uses the truth's sample rate.
            if (! DrumScene::readAudioFile (truth.getChildFile (name + ".target.wav"), target, rate)
                 || ! DrumScene::readAudioFile (truth.getChildFile (name + ".bleed.wav"), bleed, rate)
                 || ! DrumScene::readAudioFile (outputFile, output, outputRate))
            {
                std::printf ("%-10s missing files\n", name.toRawUTF8());
                continue;
            }

            const auto s = DrumScene::scoreTrack (output, target, bleed, rate);
            std::printf ("%-10s %14.1f %14.2f %12.1f %10.1f %10.1f\n", name.toRawUTF8(), s.bleedAttenuationDb,
                         s.targetPreservationDb, s.targetErrorDb, s.silentSeconds, s.hitSeconds);
            attenuation += s.bleedAttenuationDb;
            preservation += s.targetPreservationDb;
            error += s.targetErrorDb;
            ++count;
        }

        // If no track could be scored, the command exits with 1 and prints no mean line.
        if (count == 0)
            return 1;

        // The means are plain averages of decibel values, not of energies; for example, 20 dB and
        // 30 dB average to 25 dB.
        std::printf ("%-10s %14.1f %14.2f %12.1f\n", "mean", attenuation / count, preservation / count, error / count);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();

    // The first argument picks the command, and an unknown command prints the usage message and
    // returns 2.
    const juce::String command (argv[1]);

    if (command == "scene")
        return makeScene (argc, argv);

    if (command == "process")
        return process (argc, argv);

    if (command == "score")
        return score (argc, argv);

    return usage();
}
