/*
 * Builds test groups from synthetic drum signals. makeGroup writes each recipe as an audio file
 * into the temporary folder's "sources" and imports it into a group that works in "work". The
 * constructor and destructor point the resource lookup at the build folder for the object's
 * lifetime. hits makes the signals, and snareKickOverhead combines them into a three-track recipe
 * list.
 */
#include "AnalysisTestGroups.h"

#include "BenchGroupFiles.h"
#include "DrumScene.h"
#include "engine/analysis/GaussianGenerator.h"
#include "engine/files/ResourceFiles.h"

#include <cmath>
#include <numbers>

AnalysisTestGroups::AnalysisTestGroups()
{
    // The data files the build wrote.
    setResourceRootOverride (juce::File (TARVOLIN_BUILD_DIR));
}

AnalysisTestGroups::~AnalysisTestGroups()
{
    // An empty file clears the override the constructor set.
    setResourceRootOverride ({});
}

juce::File AnalysisTestGroups::getAnalysisFolder() const
{
    return temp.getChildFile ("temporary").getChildFile ("Tarvolin");
}

juce::Array<juce::File> AnalysisTestGroups::getAnalysisFiles() const
{
    // Only files are listed, not folders and not anything inside subfolders.
    return getAnalysisFolder().findChildFiles (juce::File::findFiles, false);
}

std::unique_ptr<Group> AnalysisTestGroups::makeGroup (const std::vector<TrackRecipe>& tracks)
{
    const auto sources = temp.getChildFile ("sources");
    const auto work = temp.getChildFile ("work");
    sources.createDirectory();
    work.createDirectory();

    auto group = std::make_unique<Group> (juce::String(), readAheadThread, nullptr, nullptr, work);

    for (const auto& recipe : tracks)
    {
        const auto file = sources.getChildFile (recipe.name);
        juce::String error;

        // The first track that fails to write or import ends the build, and the partly filled
        // group is discarded with the empty pointer returned.
        if (! DrumScene::writeAudioFile (file, recipe.samples, recipe.sampleRate, recipe.bitsPerSample)
             || ! BenchGroupFiles::importAudioFile (*group, file, recipe.type, error))
            return {};
    }

    return group;
}

std::vector<float> AnalysisTestGroups::hits (juce::int64 length, double sampleRate, double pitch, double period,
                                             double offset, float level, std::uint64_t seed)
{
    std::vector<float> samples ((size_t) length, 0.0f);
    GaussianGenerator noise (0.0f, 1.0f, seed);

    // Strikes begin at offset seconds and repeat every period seconds: at 44100 Hz, period 0.5 and
    // offset 0.25 in a two-second track, they start at samples 11025, 33075, 55125 and 77175. Each
    // lasts 0.3 s and is cut at the end of the buffer.
    for (auto start = (juce::int64) (offset * sampleRate); start < length; start += (juce::int64) (period * sampleRate))
        for (juce::int64 i = 0; i < (juce::int64) (0.3 * sampleRate) && start + i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            // The tone decays with a 0.08 s time constant, to about 2% of level by the end of the
            // 0.3 s strike, and noise at a fifth of the sine's amplitude roughens it.
            samples[(size_t) (start + i)] += level * (float) (std::exp (-t / 0.08)
                                                              * (std::sin (2.0 * std::numbers::pi * pitch * t) + 0.2 * (double) noise.next()));
        }

    // A little noise everywhere, as a microphone has.
    for (auto& x : samples)
        x += 1.0e-4f * noise.next();

    return samples;
}

std::vector<AnalysisTestGroups::TrackRecipe> AnalysisTestGroups::snareKickOverhead (double sampleRate)
{
    const auto length = (juce::int64) (2.0 * sampleRate);
    // The kick strikes on the beat and the snare a quarter second later, so the two alternate; the
    // different seeds give them different noise.
    const auto snare = hits (length, sampleRate, 190.0, 0.5, 0.25, 0.5f, 1);
    const auto kick = hits (length, sampleRate, 55.0, 0.5, 0.0, 0.5f, 2);
    std::vector<float> overhead (snare.size());

    for (size_t i = 0; i < overhead.size(); ++i)
        overhead[i] = 0.4f * (snare[i] + kick[i]);

    return { { "Snare.wav", DrumType::snare, snare, sampleRate },
             { "Kick.wav", DrumType::kick, kick, sampleRate },
             { "OH.wav", DrumType::overhead, overhead, sampleRate } };
}
