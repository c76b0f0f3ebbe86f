// The benchmark of the analysis on drum recordings with known bleed.
//
//   tarvolin-bench scene SCENE_DIR (--kit KIT_FOLDER | --synth) [--seconds S] [--rate R] [--seed N]
//       renders a scene: SCENE_DIR/mics/*.wav and the truth of every close
//       microphone in SCENE_DIR/truth.
//   tarvolin-bench score SCENE_DIR OUT_DIR
//       compares the processed close microphones in OUT_DIR with the truth.
//
// bench/run-scene-bench.sh runs all of it over the known kits.

#include "DrumScene.h"

#include <chrono>
#include <cstdio>
#include <map>

namespace
{
    int usage()
    {
        std::fprintf (stderr,
                      "usage: tarvolin-bench scene SCENE_DIR (--kit KIT_FOLDER | --synth) [--seconds S] [--rate R] [--seed N]\n"
                      "       tarvolin-bench score SCENE_DIR OUT_DIR\n");
        return 2;
    }

    // "--name value" options after the positional arguments.
    std::map<juce::String, juce::String> readOptions (int argc, char** argv, int first)
    {
        std::map<juce::String, juce::String> options;

        for (int i = first; i < argc; ++i)
        {
            const juce::String argument (argv[i]);

            if (! argument.startsWith ("--"))
                continue;

            const bool hasValue = i + 1 < argc && ! juce::String (argv[i + 1]).startsWith ("--");
            options[argument.substring (2)] = hasValue ? juce::String (argv[++i]) : juce::String ("1");
        }

        return options;
    }

    juce::File fileArgument (const char* text)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    int makeScene (int argc, char** argv)
    {
        if (argc < 3)
            return usage();

        auto options = readOptions (argc, argv, 3);
        const auto folder = fileArgument (argv[2]);
        const auto seconds = options.count ("seconds") ? options["seconds"].getDoubleValue() : 60.0;
        const auto rate = options.count ("rate") ? options["rate"].getDoubleValue() : 44100.0;
        const auto seed = options.count ("seed") ? (std::uint64_t) options["seed"].getLargeIntValue() : 1;

        DrumScene::Kit kit;
        juce::String error;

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
            kit = DrumScene::synthesiseKit (rate, seed);
        }
        else
        {
            return usage();
        }

        const auto start = std::chrono::steady_clock::now();
        const auto length = (std::int64_t) (seconds * rate);
        DrumScene::RenderOptions renderOptions;
        renderOptions.seed = seed;
        const auto scene = DrumScene::render (kit, DrumScene::makePattern (rate, length, seed), length, renderOptions);

        if (! DrumScene::writeScene (scene, folder, error))
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        std::printf ("scene of kit %s, %.0f s at %.0f Hz, written to %s in %.1f s\n", kit.name.toRawUTF8(), seconds, rate,
                     folder.getFullPathName().toRawUTF8(), secondsSince (start));
        return 0;
    }

    int score (int argc, char** argv)
    {
        if (argc < 4)
            return usage();

        const auto truth = fileArgument (argv[2]).getChildFile ("truth");
        const auto outputs = fileArgument (argv[3]);
        double attenuation = 0.0, preservation = 0.0, error = 0.0;
        int count = 0;

        std::printf ("%-10s %14s %14s %12s %10s %10s\n", "track", "bleed att. dB", "target gain dB", "target SDR dB",
                     "silent s", "hits s");

        for (int c = 0; c < DrumScene::numCloseMicrophones; ++c)
        {
            const auto name = DrumScene::getMicrophoneName (c);
            std::vector<float> target, bleed, output;
            double rate = 0.0, outputRate = 0.0;

            auto outputFile = outputs.getChildFile (name + "_Processed.wav");

            if (! outputFile.existsAsFile())
                outputFile = outputs.getChildFile (name + ".wav");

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

        if (count == 0)
            return 1;

        std::printf ("%-10s %14.1f %14.2f %12.1f\n", "mean", attenuation / count, preservation / count, error / count);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();

    const juce::String command (argv[1]);

    if (command == "scene")
        return makeScene (argc, argv);

    if (command == "score")
        return score (argc, argv);

    return usage();
}
