// The whole analysis on a short drum recording with known bleed, rendered
// from synthesised hits: the tracks are imported from files, typed by their
// names, analysed, and their layers compared with each drum's image.
#include "support/AnalysisTestGroups.h"

#include "BenchGroupFiles.h"
#include "DrumScene.h"
#include "engine/analysis/GroupAnalysis.h"
#include "engine/analysis/LayerSynthesis.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
TEST (AnalysisEndToEnd, FocusFiveRemovesTheBleedOfEveryCloseMicrophone)
{
    AnalysisTestGroups groups;
    // The file-name guesses below read the shared abbreviations, so their keyword lists are set to
    // the defaults first.
    TarvolinTrackAbbreviations::getInstance().setDefaultKeywords();

    constexpr double rate = 44100.0;
    // Twelve seconds at 44.1 kHz is 529200 samples per microphone.
    const auto length = (juce::int64) (12.0 * rate);
    constexpr std::uint64_t seed = 28;
    const auto kit = DrumScene::synthesiseKit (rate, seed);
    DrumScene::RenderOptions options;
    // The images of every drum in every microphone are kept because the loop below compares each
    // close track with all of them. The same seed feeds the kit, the pattern and the render.
    options.keepAllImages = true;
    options.seed = seed;
    const auto scene = DrumScene::render (kit, DrumScene::makePattern (rate, length, seed, 110.0, 2), length, options);

    std::vector<AnalysisTestGroups::TrackRecipe> recipes;

    for (int m = 0; m < DrumScene::numMicrophones; ++m)
    {
        const auto name = DrumScene::getMicrophoneName (m) + ".wav";
        // Each recipe holds the file name, the drum type guessed from that name, that microphone's
        // samples and the rate.
        recipes.push_back ({ name, guessDrumTypeFromFileName (name), scene.microphones[(size_t) m], rate, 24 });
    }

    auto group = groups.makeGroup (recipes);
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->getNumCloseMicTracks(), DrumScene::numCloseMicrophones);

    group->orderTracksForAnalysis();
    GroupAnalysis analysis (*group, groups.getAnalysisFolder());
    ASSERT_EQ (analysis.run ({}), JobOutcome::completed) << analysis.getProblem();
    EXPECT_FALSE (analysis.hasFailed());

    std::vector<double> attenuations;

    for (int i = 0; i < group->getNumTracks(); ++i)
    {
        const auto* track = group->getTrack (i).get();
        const auto fileName = juce::File (track->getPath()).getFileName();
        // The group's track order need not follow the recipes, so the microphone index is found by
        // file name. A name that is not found gives recipes.size(), which the assert below
        // rejects.
        const auto m = (size_t) std::distance (recipes.begin(), std::find_if (recipes.begin(), recipes.end(),
                                                                            [&] (const auto& s) { return s.name == fileName; }));
        ASSERT_LT (m, recipes.size());

        // Indices at or above numCloseMicrophones are the microphones that are not close ones.
        // They stay unprocessed and have no target to score.
        if (m >= (size_t) DrumScene::numCloseMicrophones)
        {
            EXPECT_FALSE (track->isProcessed()) << recipes[m].name;
            continue;
        }

        ASSERT_TRUE (track->isProcessed()) << recipes[m].name;

        const auto& target = scene.targets[m];
        std::vector<float> bleed (target.size()), rendered, layer;

        // The bleed is whatever the microphone holds beyond its own drum's image: microphone minus
        // target, sample by sample.
        for (size_t s = 0; s < bleed.size(); ++s)
            bleed[s] = scene.microphones[m][s] - target[s];

        ASSERT_TRUE (BenchGroupFiles::renderTrack (*group, i, 5.0f, 0.0f, rendered));
        const auto score = DrumScene::scoreTrack (rendered, target, bleed, rate);

        std::vector<float> similarities;
        // Channel 0 of each close track is compared with every drum's image in that microphone.
        // The most similar drum must have the microphone's own index m.
        ASSERT_TRUE (BenchGroupFiles::readTrackChannel (*group, i, 0, layer));
        for (int d = 0; d < DrumScene::numDrums; ++d)
            similarities.push_back (LayerSynthesis::cosineSimilarity (layer.data(), scene.images[m][(size_t) d].data(),
                                                                     length, 1.0e-24f));

        // Focus 0 would leave the bleed as it is (0 dB); the thresholds sit a
        // little below what this scene gives (7 dB for kick and floor tom,
        // 12 to 53 dB for the others).
        EXPECT_GE (score.bleedAttenuationDb, 5.0) << recipes[m].name;
        EXPECT_GT (score.targetPreservationDb, -1.0) << recipes[m].name;
        attenuations.push_back (score.bleedAttenuationDb);

        EXPECT_EQ (std::max_element (similarities.begin(), similarities.end()) - similarities.begin(), (long) m) << recipes[m].name;
    }

    ASSERT_EQ (attenuations.size(), (size_t) DrumScene::numCloseMicrophones);
    // Besides the 5 dB floor for each track, the mean over all close microphones must reach 15 dB.
    EXPECT_GE (std::accumulate (attenuations.begin(), attenuations.end(), 0.0) / (double) attenuations.size(), 15.0);
}
}
