#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <array>
#include <cstdint>
#include <vector>

/**
    Multitrack drum recordings with known bleed, for measuring the analysis.

    Dry hits of six drums (from a drum kit's sample files, or synthesised) are
    played by a drum pattern and picked up by six close microphones and two
    overheads placed in 3-D: every microphone hears every drum along the direct
    path and six first-order reflections of a small room, each with its
    distance gain, the microphone's polar pattern and its delay, plus a short
    diffuse tail of its own. Each drum's image in each close microphone is kept
    as ground truth, and the score compares a processed track with it.

    Plain code for the benchmark and the tests; nothing is shared between
    calls, and rendering spreads its work over threads of its own.
*/
namespace DrumScene
{
    enum class Drum { kick, snare, hiHat, highTom, lowTom, floorTom };
    inline constexpr int numDrums = 6;
    inline constexpr int numCloseMicrophones = 6;
    inline constexpr int numMicrophones = 8;   // the close microphones, then two overheads

    /** File names (without extension) that the default drum keywords read as
        the right types: "Kick", "Snare", "HiHat", "Tom High", "Tom Low",
        "Floor", "OH L", "OH R". */
    juce::String getMicrophoneName (int microphone);

    /** The hits of a kit: per drum one or more recorded variants, at one rate. */
    struct Kit
    {
        juce::String name;
        double sampleRate = 44100.0;
        std::array<std::vector<std::vector<float>>, numDrums> variants;
    };

    /** The kits of the hydrogen-drumkits package that the benchmark knows. */
    juce::StringArray getKnownKitNames();

    /** Loads one of the known kits from its folder (e.g.
        /usr/share/hydrogen/data/drumkits/VariBreaks), mixed to mono, resampled
        to sampleRate and normalised per drum. Returns false with a message
        when the folder lacks files the kit needs. */
    bool loadKit (const juce::File& kitFolder, double sampleRate, Kit& kit, juce::String& error);

    /** Three variants of each drum made by simple synthesis (pitched sine
        kick, noise and tone snare, bright noise hi-hat, the analysis data's
        tom model), the same for the same seed. */
    Kit synthesiseKit (double sampleRate, std::uint64_t seed = 1);

    struct Hit
    {
        Drum drum;
        std::int64_t position;   // sample of the onset
        float velocity;          // 0..1
        int variant;
    };

    /** A rock groove: kick and snare on the beats, hi-hat eighths, and a tom
        fill in the last bar of every barsPerFill; timing and velocity humanised. */
    std::vector<Hit> makePattern (double sampleRate, std::int64_t length, std::uint64_t seed,
                                  double beatsPerMinute = 110.0, int barsPerFill = 4);

    struct Scene
    {
        double sampleRate = 44100.0;
        std::int64_t length = 0;
        std::vector<std::vector<float>> microphones;    // numMicrophones signals
        std::vector<std::vector<float>> targets;        // close microphone c: its own drum's image
        std::vector<std::vector<std::vector<float>>> images;   // [microphone][drum], when asked for
    };

    struct RenderOptions
    {
        bool keepAllImages = false;   // every drum's image in every microphone
        bool withRoom = true;         // reflections and diffuse tail
        float noiseLevel = 1.0e-4f;   // microphone self-noise, as a deviation
        std::uint64_t seed = 1;
        int numThreads = 0;           // 0: one per core
    };

    /** Plays the hits through the kit into every microphone. Each microphone
        (with its truth) is scaled so that it peaks at -6 dBFS. */
    Scene render (const Kit& kit, const std::vector<Hit>& hits, std::int64_t length, const RenderOptions& options);

    /** Writes folder/mics/<name>.wav (24-bit) and, per close microphone,
        folder/truth/<name>.target.wav and .bleed.wav (32-bit float). */
    bool writeScene (const Scene& scene, const juce::File& folder, juce::String& error);

    //==============================================================================
    struct TrackScore
    {
        double bleedAttenuationDb = 0.0;     // input over output energy where the own drum is silent
        double targetPreservationDb = 0.0;   // gain of the own drum in the output around its hits
        double targetErrorDb = 0.0;          // own drum over (output - own drum) around its hits
        double silentSeconds = 0.0, hitSeconds = 0.0;
    };

    /** Scores a processed close-microphone track against its truth: frames
        of 1024 samples where the own drum's image is 60 dB below its loudest
        frame count as silent, frames within 20 dB of it as around its hits. */
    TrackScore scoreTrack (const std::vector<float>& output, const std::vector<float>& target,
                           const std::vector<float>& bleed, double sampleRate);

    /** Reads one channel of an audio file; false when it cannot be read. */
    bool readAudioFile (const juce::File& file, std::vector<float>& samples, double& sampleRate);

    /** Writes a mono file: WAV, or AIFF by extension; 32 bits are float. */
    bool writeAudioFile (const juce::File& file, const std::vector<float>& samples, double sampleRate, int bitsPerSample);
}
