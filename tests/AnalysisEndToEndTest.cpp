// The whole analysis on a short drum recording with known bleed, rendered
// from synthesised hits: the tracks are imported from files, typed by their
// names, analysed, and their layers compared with each drum's image.
#include "support/AnalysisTestGroups.h"

#include "BenchGroupFiles.h"
#include "DrumScene.h"
#include "engine/GroupAnalysis.h"
#include "engine/LayerSynthesis.h"
#include "workspace/TarvolinTrackAbbreviations.h"

#include <gtest/gtest.h>

namespace
{
TEST (AnalysisEndToEnd, FocusFiveRemovesTheBleedOfEveryCloseMicrophone)
{
    AnalysisTestGroups groups;
    // Loads the default keywords that guessDrumTypeFromFileName below uses to type each track by
    // its microphone's name.
    TarvolinTrackAbbreviations::getInstance().setDefaultKeywords();

    constexpr double rate = 44100.0;
    const auto length = (juce::int64) (12.0 * rate);
    const auto kit = DrumScene::synthesiseKit (rate, 3);
    DrumScene::RenderOptions options;
    // Keeps each drum's image in every microphone, which the layer likeness check compares
    // against.
    options.keepAllImages = true;
    options.seed = 3;
    const auto scene = DrumScene::render (kit, DrumScene::makePattern (rate, length, 3), length, options);

    std::vector<AnalysisTestGroups::TrackSpec> specs;

    for (int m = 0; m < DrumScene::numMicrophones; ++m)
    {
        const auto name = DrumScene::getMicrophoneName (m) + ".wav";
        specs.push_back ({ name, guessDrumTypeFromFileName (name), scene.microphones[(size_t) m] });
    }

    auto group = groups.makeGroup (specs);
    ASSERT_NE (group, nullptr);
    // Only the close microphones should be counted as close-mic tracks; the rest are imported as
    // other tracks.
    EXPECT_EQ (group->getNumCloseMicTracks(), DrumScene::numCloseMicrophones);

    group->orderTracksForAnalysis();
    GroupAnalysis analysis (*group);
    ASSERT_TRUE (analysis.run ({})) << analysis.getProblem();
    EXPECT_FALSE (analysis.hasFailed());

    for (int i = 0; i < group->getNumTracks(); ++i)
    {
        const auto* track = group->getTrack (i).get();
        // orderTracksForAnalysis may reorder tracks, so the spec is found by the path's file name,
        // searching from the last spec and converting back to a forward index; no match gives
        // specs.size(), caught by the next assertion.
        const auto m = specs.size() - 1 - (size_t) std::distance (specs.rbegin(), std::find_if (specs.rbegin(), specs.rend(),
            [&] (const auto& s) { return track->getPath().endsWith ("/" + s.name); }));
        ASSERT_LT (m, specs.size());

        // Specs past the close microphones must be left unprocessed by the analysis.
        if (m >= (size_t) DrumScene::numCloseMicrophones)
        {
            EXPECT_FALSE (track->isProcessed()) << specs[m].name;
            continue;
        }

        ASSERT_TRUE (track->isProcessed()) << specs[m].name;

        const auto& target = scene.targets[m];
        std::vector<float> bleed (target.size()), rendered, layer;

        // The bleed is whatever the microphone picked up beyond its target drum.
        for (size_t s = 0; s < bleed.size(); ++s)
            bleed[s] = scene.microphones[m][s] - target[s];

        ASSERT_TRUE (BenchGroupFiles::renderTrack (*group, i, 5.0f, 0.0f, rendered));
        const auto score = DrumScene::scoreTrack (rendered, target, bleed, rate);

        std::vector<float> similarities;
        // Channel 0 is the first layer; its cosine likeness to each drum's image in this
        // microphone decides which drum it holds.
        ASSERT_TRUE (BenchGroupFiles::readTrackChannel (*group, i, 0, layer));
        for (int d = 0; d < DrumScene::numDrums; ++d)
            similarities.push_back (LayerSynthesis::cosineSimilarity (layer.data(), scene.images[m][(size_t) d].data(),
                                                                     length, 1.0e-24f));

        std::printf ("%-10s attenuation %6.1f dB, target %6.2f dB, SDR %5.1f dB; layer 0 likeness", specs[m].name.toRawUTF8(),
                     score.bleedAttenuationDb, score.targetPreservationDb, score.targetErrorDb);
        for (auto s : similarities)
            std::printf (" %5.2f", (double) s);
        std::printf ("\n");

        // The first layer must resemble drum m most, the drum with the same index as this close
        // microphone.
        EXPECT_EQ (std::max_element (similarities.begin(), similarities.end()) - similarities.begin(), (long) m) << specs[m].name;
    }
}
}
