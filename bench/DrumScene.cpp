/*
 * Builds synthetic multi-microphone drum recordings with known ground truth, and scores separated
 * tracks against that truth. A kit of per-drum hit variants comes either from a known sample
 * folder or from synthesis, and makePattern turns a seed into a sorted list of hits. render sums
 * each drum's dry signal and then, for every microphone in parallel, adds the direct path and six
 * wall reflections by fractional delay, plus a convolved noise tail when the room is on. Each
 * close microphone's own-drum image is kept as its target and scaled together with the mix, so
 * writeScene can write the bleed as mix minus target, and scoreTrack compares an output with both
 * frame by frame.
 */
#include "DrumScene.h"

#include "engine/analysis/ChunkWorkers.h"
#include "engine/analysis/RealTransform.h"
#include "tools/AnalysisDataMaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace DrumScene
{
namespace
{
    // In metres per second. A path of 1 m at 48 kHz therefore arrives 139.9 samples late.
    constexpr double speedOfSound = 343.0;

    // A seeded xorshift generator, so every scene, pattern and synthesised kit can be repeated
    // from its seed alone.
    struct Random
    {
        explicit Random (std::uint64_t seed) : state (seed * 0x9e3779b97f4a7c15ull + 0x2545f4914f6cdd1dull) {}

        std::uint64_t nextBits()
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        }

        // The top 53 bits divided by 2^53, which fills a double's precision exactly and gives a
        // value in [0, 1). noise() maps this to [−1, 1).
        double uniform()                     { return (double) (nextBits() >> 11) / 9007199254740992.0; }   // [0, 1)
        double between (double a, double b)  { return a + (b - a) * uniform(); }
        double noise()                       { return 2.0 * uniform() - 1.0; }
        bool chance (double p)               { return uniform() < p; }

        std::uint64_t state;
    };

    struct Vector3
    {
        double x, y, z;

        Vector3 operator- (const Vector3& o) const   { return { x - o.x, y - o.y, z - o.z }; }
        Vector3 operator+ (const Vector3& o) const   { return { x + o.x, y + o.y, z + o.z }; }
        double dot (const Vector3& o) const          { return x * o.x + y * o.y + z * o.z; }
        double length() const                        { return std::sqrt (dot (*this)); }
        Vector3 scaled (double s) const              { return { x * s, y * s, z * s }; }
    };

    // The kit stands in a room of 5 x 4 x 3 m; drum and microphone positions
    // are relative to this point on the floor.
    const Vector3 roomSize { 5.0, 4.0, 3.0 };
    const Vector3 kitOrigin { 2.5, 1.8, 0.0 };

    // Positions in metres from kitOrigin, indexed in the drum order used throughout this file:
    // kick, snare, hi-hat, high tom, low tom, floor tom.
    const std::array<Vector3, numDrums> drumPositions {{
        { 0.0, 0.3, 0.3 },      // kick
        { -0.3, 0.05, 0.62 },   // snare
        { -0.55, 0.15, 0.85 },  // hi-hat
        { -0.15, 0.35, 0.78 },  // high tom
        { 0.18, 0.35, 0.78 },   // low tom
        { 0.5, 0.05, 0.55 },    // floor tom
    }};

    struct Microphone
    {
        // axis is a unit vector pointing where the microphone is most sensitive.
        Vector3 position, axis;
        double omni;   // polar pattern omni + (1 - omni) cos(angle)
    };

    // The close microphones come first, one per drum in drum order, each placed at its drum plus
    // an offset and aimed back at it. The two overheads follow at indices 6 and 7, 1.6 m up,
    // facing the floor, with a wider pattern.
    std::array<Microphone, numMicrophones> makeMicrophones()
    {
        const std::array<Vector3, numCloseMicrophones> offsets {{
            { 0.0, 0.2, 0.0 }, { 0.0, 0.1, 0.08 }, { 0.0, 0.05, 0.12 },
            { 0.0, 0.08, 0.08 }, { 0.0, 0.08, 0.08 }, { 0.0, 0.1, 0.08 }
        }};

        std::array<Microphone, numMicrophones> microphones;

        for (int c = 0; c < numCloseMicrophones; ++c)
        {
            const auto position = drumPositions[(size_t) c] + offsets[(size_t) c];
            const auto toDrum = drumPositions[(size_t) c] - position;
            // With omni 0.55, a close microphone keeps 0.1 of its level for sound from directly
            // behind, since 0.55 + 0.45 × (−1) = 0.1.
            microphones[(size_t) c] = { position, toDrum.scaled (1.0 / toDrum.length()), 0.55 };
        }

        microphones[6] = { { -0.5, 0.2, 1.6 }, { 0.0, 0.0, -1.0 }, 0.7 };
        microphones[7] = { { 0.5, 0.2, 1.6 }, { 0.0, 0.0, -1.0 }, 0.7 };
        return microphones;
    }

    // Level of each drum's dry hit at 1 m.
    const std::array<float, numDrums> drumLevels { 1.0f, 1.0f, 0.6f, 0.8f, 0.8f, 0.8f };

    struct Path
    {
        double gain, delaySamples;
    };

    // The direct path and the six first-order reflections from a drum to a microphone.
    std::vector<Path> findPaths (const Vector3& drum, const Microphone& microphone, double sampleRate, bool withRoom)
    {
        const auto source = drum + kitOrigin;
        const auto receiver = microphone.position + kitOrigin;

        // Image sources: the real drum with reflection 1, then, with the room on, its mirror
        // images in the six surfaces, the floor at 0.4 and the others at 0.5. Mirroring in x = 0
        // negates x, and mirroring in x = roomSize.x gives 2·roomSize.x − x.
        std::vector<std::pair<Vector3, double>> images { { source, 1.0 } };

        if (withRoom)
        {
            images.push_back ({ { -source.x, source.y, source.z }, 0.5 });
            images.push_back ({ { 2.0 * roomSize.x - source.x, source.y, source.z }, 0.5 });
            images.push_back ({ { source.x, -source.y, source.z }, 0.5 });
            images.push_back ({ { source.x, 2.0 * roomSize.y - source.y, source.z }, 0.5 });
            images.push_back ({ { source.x, source.y, -source.z }, 0.4 });
            images.push_back ({ { source.x, source.y, 2.0 * roomSize.z - source.z }, 0.5 });
        }

        std::vector<Path> paths;

        for (const auto& [image, reflection] : images)
        {
            const auto arrival = image - receiver;
            // Distance is floored at 2 cm so that a microphone on top of a source cannot divide by
            // zero. The gain follows 1/distance and is 1 at 1 m.
            const auto distance = std::max (0.02, arrival.length());
            // arrival points from the microphone towards the source, so the cosine is 1 on the
            // axis.
            const auto cosine = microphone.axis.dot (arrival.scaled (1.0 / distance));
            const auto pattern = microphone.omni + (1.0 - microphone.omni) * cosine;
            // For example, a close microphone 0.2 m from the kick on its axis gets gain 1 × 1 /
            // 0.2 = 5 and a delay of 0.2 / 343 × 48000 ≈ 28 samples.
            paths.push_back ({ reflection * pattern / distance, distance / speedOfSound * sampleRate });
        }

        return paths;
    }

    void addDelayed (std::vector<float>& out, const std::vector<float>& in, double gain, double delay)
    {
        // Adds in, delayed by a fractional number of samples, by linear interpolation between
        // neighbouring samples. A delay of 139.9 gives out[i] += g·(0.1·in[i−139] +
        // 0.9·in[i−140]), starting at i = 139.
        const auto whole = (std::int64_t) std::floor (delay);
        const auto fraction = (float) (delay - (double) whole);
        const auto g = (float) gain;
        const auto length = (std::int64_t) out.size();

        for (auto i = std::max ((std::int64_t) 0, whole); i < length; ++i)
        {
            const auto n = i - whole;
            const auto previous = n > 0 ? in[(size_t) (n - 1)] : 0.0f;
            out[(size_t) i] += g * ((1.0f - fraction) * in[(size_t) n] + fraction * previous);
        }
    }

    // Input is taken in blocks of 16384 samples and transformed at twice that size, so a block
    // convolved with a tail of at most 16384 samples fits without wrapping round.
    constexpr int convolutionBlock = 16384;
    constexpr int convolutionSize = 2 * convolutionBlock;

    // A short diffuse tail, different for every microphone: decaying noise,
    // slightly darkened, energy 1.
    std::vector<float> makeTailSpectrum (double sampleRate, std::uint64_t seed, const RealTransform& transform,
                                         RealTransform::Scratch& scratch)
    {
        Random random (seed);
        // The tail lasts 0.35 s, capped at convolutionBlock so the overlap-add stays exact; at 48
        // kHz that is 16384 samples rather than 16800. It starts 8 ms in and fades in over 5 ms.
        const auto length = std::min (convolutionBlock, (int) (0.35 * sampleRate));
        const auto start = (int) (0.008 * sampleRate);
        const auto fadeIn = (int) (0.005 * sampleRate);
        std::vector<float> response ((size_t) convolutionSize, 0.0f);
        double smoothed = 0.0, energy = 0.0;

        for (int i = start; i < length; ++i)
        {
            const auto t = (double) (i - start) / sampleRate;
            // One-pole smoothing of the white noise (0.6 of the old value, 0.4 of the new) darkens
            // it slightly.
            smoothed = 0.6 * smoothed + 0.4 * random.noise();
            const auto rise = std::min (1.0, (double) (i - start) / fadeIn);
            // exp(−6.91·t/0.3) falls to about a thousandth, −60 dB, at t = 0.3 s.
            response[(size_t) i] = (float) (smoothed * rise * std::exp (-6.91 * t / 0.3));
            energy += (double) response[(size_t) i] * (double) response[(size_t) i];
        }

        // Dividing by the root of the summed energy gives the response unit energy, so the gain
        // passed to addConvolved alone sets the tail's level.
        for (auto& r : response)
            r = (float) ((double) r / std::sqrt (energy));

        std::vector<float> spectrum (2 * (size_t) transform.getNumBins());
        transform.forward (response.data(), spectrum.data(), scratch);
        return spectrum;
    }

    void addConvolved (std::vector<float>& out, const std::vector<float>& in, const std::vector<float>& responseSpectrum,
                       float gain, const RealTransform& transform, RealTransform::Scratch& scratch)
    {
        // Overlap-add convolution. Each block of in is zero-padded to convolutionSize, multiplied
        // bin by bin with the tail spectrum and transformed back. The whole result is added from
        // the block's start, so its second half overlaps the next block.
        const auto length = (std::int64_t) out.size();
        std::vector<float> block ((size_t) convolutionSize), spectrum (2 * (size_t) transform.getNumBins());
        // The inverse transform is given the gain divided by the transform size.
        const auto scale = gain / (float) convolutionSize;

        for (std::int64_t start = 0; start < length; start += convolutionBlock)
        {
            const auto count = (size_t) std::min ((std::int64_t) convolutionBlock, length - start);
            std::fill (block.begin(), block.end(), 0.0f);
            std::copy (in.begin() + start, in.begin() + start + (std::int64_t) count, block.begin());
            transform.forward (block.data(), spectrum.data(), scratch);

            for (size_t b = 0; b < spectrum.size(); b += 2)
            {
                // Spectra hold interleaved real and imaginary pairs, and these lines are a complex
                // multiplication.
                const auto re = spectrum[b] * responseSpectrum[b] - spectrum[b + 1] * responseSpectrum[b + 1];
                const auto im = spectrum[b] * responseSpectrum[b + 1] + spectrum[b + 1] * responseSpectrum[b];
                spectrum[b] = re;
                spectrum[b + 1] = im;
            }

            transform.inverse (spectrum.data(), block.data(), scale, scratch);

            // The result is cut at the end of out.
            const auto end = std::min (length, start + convolutionSize);

            for (auto i = start; i < end; ++i)
                out[(size_t) i] += block[(size_t) (i - start)];
        }
    }

    struct KitFiles
    {
        // Must equal the kit folder's name exactly for loadKit to choose this entry.
        const char* name;
        std::array<const char*, numDrums> patterns;
        std::array<double, numDrums> pitch;   // playback speed of the files
    };

    const KitFiles knownKits[] = {
        { "ColomboAcousticDrumkit",
          { "bassdrum-*.flac", "snare-opaque-*shot*.flac", "hihat-closed-*.flac", "tom-hi-*.flac", "tom-mid-*.flac", "tom-low-*.flac" },
          { 1, 1, 1, 1, 1, 1 } },
        { "ForzeeStereo",
          { "Kick-*.wav", "Snare-*.wav", "HiHatClosed-*.wav", "TomHigh-*.wav", "TomMid-*.wav", "TomLow-*.wav" },
          { 1, 1, 1, 1, 1, 1 } },
        { "VariBreaks",
          { "VP Kick *.flac", "VP Snare *.flac", "VP Hat * Cl.flac", "VP Tom Hi.flac", "VP Tom Mid.flac", "VP Tom Low.flac" },
          { 1, 1, 1, 1, 1, 1 } },
        // This kit's high and middle toms share their files: the high tom is
        // played a third higher.
        { "Millo_MultiLayered2",
          { "bd_*.flac", "rsnare_*.flac", "hhclosed_*.flac", "tom_*.flac", "tom_*.flac", "floortom_*.flac" },
          { 1, 1, 1, 1.26, 1, 1 } },
    };

    // Reads at most the first 2 s of a file, averages its channels into mono and resamples by file
    // rate × pitch / target rate. A 44.1 kHz file at pitch 1.26 for 48 kHz has a ratio of about
    // 1.1576, so 88200 samples become 76190.
    std::vector<float> loadHit (const juce::File& file, double sampleRate, double pitch, juce::String& error)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0)
        {
            error = "cannot read " + file.getFullPathName();
            return {};
        }

        // A reader that reports no channels is treated as having one.
        const auto channels = (int) std::max (1u, reader->numChannels);
        const auto length = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (2.0 * reader->sampleRate));
        juce::AudioBuffer<float> buffer (channels, length);
        reader->read (&buffer, 0, length, 0, true, true);

        std::vector<float> mono ((size_t) length, 0.0f);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                mono[(size_t) i] += buffer.getSample (c, i) / (float) channels;

        const auto ratio = reader->sampleRate * pitch / sampleRate;
        std::vector<float> hit (mono);

        // With equal rates and a pitch of 1, the samples stay as they were read.
        if (std::abs (ratio - 1.0) > 1.0e-9)
        {
            hit.assign ((size_t) ((double) length / ratio), 0.0f);
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, mono.data(), hit.data(), (int) hit.size());
        }

        // A fade at the end, in case the file was cut.
        const auto fade = std::min (hit.size(), (size_t) (0.02 * sampleRate));

        // The last sample becomes 0, and the ramp rises back towards 1 over fade samples, which is
        // 20 ms.
        for (size_t i = 0; i < fade; ++i)
            hit[hit.size() - 1 - i] *= (float) i / (float) fade;

        return hit;
    }
}

//==============================================================================
juce::String getMicrophoneName (int microphone)
{
    // The close microphones carry their drum's name, then come the overheads. An index out of
    // range gives an empty string.
    static const char* const names[] = { "Kick", "Snare", "HiHat", "Tom High", "Tom Low", "Floor", "OH L", "OH R" };
    return juce::isPositiveAndBelow (microphone, numMicrophones) ? names[microphone] : "";
}

juce::StringArray getKnownKitNames()
{
    juce::StringArray names;

    for (const auto& kit : knownKits)
        names.add (kit.name);

    return names;
}

bool loadKit (const juce::File& kitFolder, double sampleRate, Kit& kit, juce::String& error)
{
    // The folder's name alone chooses the kit.
    const auto* files = std::find_if (std::begin (knownKits), std::end (knownKits),
                                      [&] (const KitFiles& k) { return kitFolder.getFileName() == k.name; });

    if (files == std::end (knownKits))
    {
        error = "unknown kit " + kitFolder.getFileName() + " (known: " + getKnownKitNames().joinIntoString (", ") + ")";
        return false;
    }

    // The kit is reset before loading, so a failure leaves it partly filled rather than holding an
    // earlier kit.
    kit = {};
    kit.name = files->name;
    kit.sampleRate = sampleRate;

    for (int d = 0; d < numDrums; ++d)
    {
        auto found = kitFolder.findChildFiles (juce::File::findFiles, false, files->patterns[(size_t) d]);
        // Sorting by name keeps the variant order fixed, so the variant numbers in a seeded
        // pattern pick the same files on every run.
        found.sort();

        if (found.isEmpty())
        {
            error = "no files " + juce::String (files->patterns[(size_t) d]) + " in " + kitFolder.getFullPathName();
            return false;
        }

        auto& variants = kit.variants[(size_t) d];
        float peak = 0.0f;

        for (const auto& file : found)
        {
            auto hit = loadHit (file, sampleRate, files->pitch[(size_t) d], error);

            // loadHit has already set the error.
            if (hit.empty())
                return false;

            for (auto x : hit)
                peak = std::max (peak, std::abs (x));

            variants.push_back (std::move (hit));
        }

        // Per drum, the loudest variant peaks at 1; the others keep their level.
        for (auto& variant : variants)
            for (auto& x : variant)
                x = peak > 0.0f ? x / peak : 0.0f;
    }

    return true;
}

Kit synthesiseKit (double sampleRate, std::uint64_t seed)
{
    Kit kit;
    kit.name = "synthesised";
    kit.sampleRate = sampleRate;
    // Every sound below draws from this one generator, so the order of the loops fixes the kit for
    // a given seed. Each drum gets three variants, detuned by 0.98, 1 and 1.02.
    Random random (seed);
    const auto pi = std::numbers::pi;

    // Samples sample(t) over the given number of seconds, fades the last 10 ms, then divides by
    // the peak measured before the fade.
    const auto make = [&] (double seconds, auto&& sample)
    {
        std::vector<float> hit ((size_t) (seconds * sampleRate));
        double peak = 0.0;

        for (size_t n = 0; n < hit.size(); ++n)
        {
            hit[n] = (float) sample ((double) n / sampleRate);
            peak = std::max (peak, (double) std::abs (hit[n]));
        }

        const auto fade = std::min (hit.size(), (size_t) (0.01 * sampleRate));

        for (size_t i = 0; i < fade; ++i)
            hit[hit.size() - 1 - i] *= (float) i / (float) fade;

        for (auto& x : hit)
            x = (float) ((double) x / peak);

        return hit;
    };

    for (int variant = 0; variant < 3; ++variant)
    {
        const auto detune = 1.0 + 0.02 * (variant - 1);

        // A body whose pitch falls from 150 to 50 Hz, and the beater's bright click.
        double lastClick = 0.0;
        kit.variants[0].push_back (make (0.6, [&] (double t)
        {
            // The phase's rate of change gives a frequency of (50 + 100·e^(−t/0.03)) Hz times
            // detune: 150 Hz at the strike and about 54 Hz by 0.1 s.
            const auto phase = 2.0 * pi * detune * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
            const auto white = random.noise();
            // Differencing white noise tilts it towards the highs for the click.
            const auto click = white - lastClick;
            lastClick = white;
            return std::sin (phase) * std::exp (-t / 0.25) + 0.6 * click * std::exp (-t / 0.006);
        }));

        double previous = 0.0;
        kit.variants[1].push_back (make (0.5, [&] (double t)
        {
            const auto white = random.noise();
            // Subtracting 0.7 of the previous noise value brightens the noise part.
            const auto bright = white - 0.7 * previous;
            previous = white;
            return 0.5 * std::sin (2.0 * pi * 185.0 * detune * t) * std::exp (-t / 0.08)
                 + 0.3 * std::sin (2.0 * pi * 330.0 * detune * t) * std::exp (-t / 0.06)
                 + 0.8 * bright * std::exp (-t / 0.15);
        }));

        double last = 0.0, beforeLast = 0.0;
        kit.variants[2].push_back (make (0.25, [&] (double t)
        {
            const auto white = random.noise();
            const auto bright = white - 2.0 * last + beforeLast;   // second difference: only the top octaves
            beforeLast = last;
            last = white;
            return bright * std::exp (-t / (0.04 * detune));
        }));

        // Toms a fourth or so apart, well above the kick: a membrane mode whose
        // pitch settles after the strike, its next mode, and the stick.
        const double tomPitches[] = { 250.0, 170.0, 115.0 };

        // 250 Hz goes to the high tom at variants[3], 170 Hz to the low tom and 115 Hz to the
        // floor tom.
        for (int tom = 0; tom < 3; ++tom)
        {
            const auto pitch = tomPitches[tom] * detune;
            double lastStick = 0.0;
            auto hit = make (0.8, [&] (double t)
            {
                // The frequency is pitch·(1 + 0.06·e^(−t/0.03)): 6% sharp at the strike, settling
                // to pitch. The 1.59 × pitch sine is the next mode.
                const auto phase = 2.0 * pi * pitch * (t + 0.06 * 0.03 * (1.0 - std::exp (-t / 0.03)));
                const auto white = random.noise();
                const auto stick = white - lastStick;
                lastStick = white;
                return std::sin (phase) * std::exp (-t / 0.3)
                     + 0.4 * std::sin (2.0 * pi * 1.59 * pitch * t) * std::exp (-t / 0.12)
                     + 0.5 * stick * std::exp (-t / 0.0015);
            });

            kit.variants[(size_t) (3 + tom)].push_back (std::move (hit));
        }
    }

    return kit;
}

std::vector<Hit> makePattern (double sampleRate, std::int64_t length, std::uint64_t seed, double beatsPerMinute, int barsPerFill)
{
    Random random (seed);
    std::vector<Hit> hits;
    // At 120 bpm and 48 kHz a sixteenth note is 60/120/4 × 48000 = 6000 samples. Hits start 0.1 s
    // in.
    const auto step = 60.0 / beatsPerMinute / 4.0 * sampleRate;   // sixteenth notes
    const auto start = 0.1 * sampleRate;

    const auto add = [&] (Drum drum, double position, float velocity)
    {
        // Each call draws the jitter, velocity and variant even for a hit that falls outside the
        // length and is dropped. Velocity is clamped to [0.05, 1], and the variant is a number
        // below 64 that render reduces modulo the drum's variant count.
        const auto jitter = random.between (-0.002, 0.002) * sampleRate;
        const auto at = (std::int64_t) std::llround (start + position + jitter);
        const auto v = (float) std::clamp ((double) velocity + random.between (-0.05, 0.05), 0.05, 1.0);

        if (at >= 0 && at < length)
            hits.push_back ({ drum, at, v, (int) (random.nextBits() % 64) });
    };

    // Bars continue while a bar starts before length, so the last bar can be cut off.
    for (int bar = 0; start + bar * 16 * step < (double) length; ++bar)
    {
        // With barsPerFill 4, bars 3, 7, 11 and so on are fills; a value of 0 or less turns fills
        // off. In the fill's steps 8 to 15, toms replace the hi-hat and the snare on 12, while the
        // kick carries on.
        const bool fill = barsPerFill > 0 && bar % barsPerFill == barsPerFill - 1;

        for (int s = 0; s < 16; ++s)
        {
            const auto position = (bar * 16 + s) * step;
            const bool inFill = fill && s >= 8;

            // The kick plays on steps 0 and 8 at 0.95, and sometimes on step 10 or 6 at 0.7.
            if (s == 0 || s == 8 || (s == 10 && random.chance (0.35)) || (s == 6 && random.chance (0.15)))
                add (Drum::kick, position, s % 8 == 0 ? 0.95f : 0.7f);

            if ((s == 4 || (s == 12 && ! inFill)))
                add (Drum::snare, position, 0.95f);
            else if (s % 2 == 1 && ! inFill && random.chance (0.08))
                add (Drum::snare, position, 0.25f);

            if (s % 2 == 0 && ! inFill)
                add (Drum::hiHat, position, s % 4 == 0 ? 0.8f : 0.5f);

            if (inFill)
                add (s < 11 ? Drum::highTom : s < 14 ? Drum::lowTom : Drum::floorTom, position, 0.9f);
        }
    }

    std::sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b) { return a.position < b.position; });
    return hits;
}

Scene render (const Kit& kit, const std::vector<Hit>& hits, std::int64_t length, const RenderOptions& options)
{
    Scene scene;
    scene.sampleRate = kit.sampleRate;
    scene.length = length;

    // The dry signal of every drum.
    std::vector<std::vector<float>> dry ((size_t) numDrums, std::vector<float> ((size_t) length, 0.0f));

    // Each hit adds its variant, scaled by velocity and the drum's level at 1 m, into that drum's
    // dry track. A drum with no variants stays silent, and samples past length are cut.
    for (const auto& hit : hits)
    {
        const auto d = (size_t) hit.drum;
        const auto& variants = kit.variants[d];

        if (variants.empty())
            continue;

        const auto& sample = variants[(size_t) hit.variant % variants.size()];
        const auto gain = hit.velocity * drumLevels[d];
        const auto end = std::min (length, hit.position + (std::int64_t) sample.size());

        for (auto i = hit.position; i < end; ++i)
            dry[d][(size_t) i] += gain * sample[(size_t) (i - hit.position)];
    }

    const auto microphones = makeMicrophones();
    // All per-microphone vectors are sized before the workers start, so each task writes only to
    // its own elements.
    scene.microphones.assign ((size_t) numMicrophones, {});
    scene.targets.assign ((size_t) numCloseMicrophones, {});

    if (options.keepAllImages)
        scene.images.assign ((size_t) numMicrophones, std::vector<std::vector<float>> ((size_t) numDrums));

    const RealTransform transform (convolutionSize);
    // A numThreads of 0 or less means one thread per hardware thread, and at least one.
    const auto numThreads = options.numThreads > 0 ? options.numThreads : (int) std::max (1u, std::thread::hardware_concurrency());
    ChunkWorkers workers (numThreads);

    workers.run (numMicrophones, [&] (int m, int)
    {
        // Each task has its own transform scratch, while the transform itself is shared and only
        // read.
        RealTransform::Scratch scratch (transform);
        const auto& microphone = microphones[(size_t) m];
        // The tail seed, seed·31 + m, differs per microphone, so no two microphones share a tail.
        const auto tail = options.withRoom ? makeTailSpectrum (kit.sampleRate, options.seed * 31 + (std::uint64_t) m, transform, scratch)
                                           : std::vector<float>();
        auto& mix = scene.microphones[(size_t) m];
        mix.assign ((size_t) length, 0.0f);
        std::vector<float> image ((size_t) length);

        for (int d = 0; d < numDrums; ++d)
        {
            std::fill (image.begin(), image.end(), 0.0f);

            for (const auto& path : findPaths (drumPositions[(size_t) d], microphone, kit.sampleRate, options.withRoom))
                addDelayed (image, dry[(size_t) d], path.gain, path.delaySamples);

            // The diffuse field reaches a directional microphone from all sides.
            if (options.withRoom)
                addConvolved (image, dry[(size_t) d], tail, (float) (0.1 * microphone.omni), transform, scratch);

            for (size_t i = 0; i < image.size(); ++i)
                mix[i] += image[i];

            // A close microphone's target is its own drum's whole image, reflections and tail
            // included, taken before noise is added. Everything else in its mix counts as bleed.
            if (m < numCloseMicrophones && d == m)
                scene.targets[(size_t) m] = image;

            if (options.keepAllImages)
                scene.images[(size_t) m][(size_t) d] = image;
        }

        // The noise generator is seeded per microphone, so the noise is the same whichever thread
        // runs the task.
        Random random (options.seed * 1000 + (std::uint64_t) m);

        for (auto& x : mix)
            x += options.noiseLevel * (float) random.noise() * 1.7320508f;   // uniform noise of that deviation

        // Like a preamp: every microphone peaks at -6 dBFS.
        float peak = 0.0f;

        for (auto x : mix)
            peak = std::max (peak, std::abs (x));

        // 0.5 is about −6 dBFS. The same scale goes to the target and the images, so the mix stays
        // their sum plus noise. A silent mix is left unscaled.
        const auto scale = peak > 0.0f ? 0.5f / peak : 1.0f;
        const auto apply = [scale] (std::vector<float>& v) { for (auto& x : v) x *= scale; };

        apply (mix);

        if (m < numCloseMicrophones)
            apply (scene.targets[(size_t) m]);

        if (options.keepAllImages)
            for (auto& v : scene.images[(size_t) m])
                apply (v);
    });

    return scene;
}

bool writeScene (const Scene& scene, const juce::File& folder, juce::String& error)
{
    // Microphones go to mics as 24-bit files. Each close microphone's target and bleed go to truth
    // as 32-bit files.
    const auto mics = folder.getChildFile ("mics");
    const auto truth = folder.getChildFile ("truth");

    if (! mics.createDirectory() || ! truth.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }

    for (int m = 0; m < numMicrophones; ++m)
    {
        const auto name = getMicrophoneName (m);

        if (! writeAudioFile (mics.getChildFile (name + ".wav"), scene.microphones[(size_t) m], scene.sampleRate, 24))
        {
            error = "cannot write " + name;
            return false;
        }

        // The overheads have no target.
        if (m >= numCloseMicrophones)
            continue;

        const auto& target = scene.targets[(size_t) m];
        // The bleed is mix minus target, that is, the other drums plus noise.
        std::vector<float> bleed (target.size());

        for (size_t i = 0; i < bleed.size(); ++i)
            bleed[i] = scene.microphones[(size_t) m][i] - target[i];

        if (! writeAudioFile (truth.getChildFile (name + ".target.wav"), target, scene.sampleRate, 32)
             || ! writeAudioFile (truth.getChildFile (name + ".bleed.wav"), bleed, scene.sampleRate, 32))
        {
            error = "cannot write the truth of " + name;
            return false;
        }
    }

    return true;
}

//==============================================================================
TrackScore scoreTrack (const std::vector<float>& output, const std::vector<float>& target,
                       const std::vector<float>& bleed, double sampleRate)
{
    // Frames are 1024 samples long, and a trailing partial frame is not scored.
    constexpr size_t frameLength = 1024;
    const auto length = std::min ({ output.size(), target.size(), bleed.size() });
    const auto numFrames = length / frameLength;

    std::vector<double> targetEnergy (numFrames, 0.0);
    double loudest = 0.0;

    for (size_t f = 0; f < numFrames; ++f)
    {
        for (size_t i = f * frameLength; i < (f + 1) * frameLength; ++i)
            targetEnergy[f] += (double) target[i] * (double) target[i];

        loudest = std::max (loudest, targetEnergy[f]);
    }

    double silentInput = 0.0, silentOutput = 0.0, hitTarget = 0.0, hitProjection = 0.0, hitError = 0.0;
    size_t silentFrames = 0, hitFrames = 0;

    for (size_t f = 0; f < numFrames; ++f)
    {
        // Silent frames have target energy at least 60 dB below the loudest frame, and hit frames
        // lie within 20 dB of it. Frames in between count towards neither.
        const bool silent = targetEnergy[f] <= loudest * 1.0e-6;
        const bool aroundHit = targetEnergy[f] >= loudest * 1.0e-2;

        for (size_t i = f * frameLength; i < (f + 1) * frameLength; ++i)
        {
            // The input is what the close microphone recorded: target plus bleed.
            const auto input = (double) target[i] + (double) bleed[i];

            if (silent)
            {
                silentInput += input * input;
                silentOutput += (double) output[i] * (double) output[i];
            }
            else if (aroundHit)
            {
                hitTarget += (double) target[i] * (double) target[i];
                hitProjection += (double) output[i] * (double) target[i];
                hitError += ((double) output[i] - (double) target[i]) * ((double) output[i] - (double) target[i]);
            }
        }

        silentFrames += silent ? 1 : 0;
        hitFrames += aroundHit ? 1 : 0;
    }

    const auto decibels = [] (double ratio) { return ratio > 0.0 ? 10.0 * std::log10 (ratio) : -999.0; };

    TrackScore score;
    // Bleed attenuation is input energy over output energy in the silent frames, and 999 when the
    // output is silent there.
    score.bleedAttenuationDb = silentOutput > 0.0 ? decibels (silentInput / silentOutput) : 999.0;
    // Preservation is the squared gain of the output along the target. If the projection is half
    // the target energy, this gives 10·log10(0.25) ≈ −6 dB. decibels returns −999 for a ratio of
    // zero or less.
    score.targetPreservationDb = hitTarget > 0.0 ? decibels ((hitProjection / hitTarget) * (hitProjection / hitTarget)) : 0.0;
    // Target error compares the target's energy with the energy of output minus target in the hit
    // frames.
    score.targetErrorDb = hitError > 0.0 ? decibels (hitTarget / hitError) : 999.0;
    // The seconds covered by each kind of frame.
    score.silentSeconds = (double) (silentFrames * frameLength) / sampleRate;
    score.hitSeconds = (double) (hitFrames * frameLength) / sampleRate;
    return score;
}

bool readAudioFile (const juce::File& file, std::vector<float>& samples, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // Files longer than an int can count are refused. Only the first channel is kept.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    const auto length = (int) reader->lengthInSamples;
    // The buffer holds at least one sample, so an empty file still gives empty samples.
    juce::AudioBuffer<float> buffer (1, std::max (1, length));
    reader->read (&buffer, 0, length, 0, true, false);
    samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeAudioFile (const juce::File& file, const std::vector<float>& samples, double sampleRate, int bitsPerSample)
{
    // The file is deleted first because a juce::FileOutputStream opened on an existing file writes
    // after its end.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;

    // An .aif or .aiff extension gets AIFF, and any other extension gets WAV. Files are always
    // written as mono.
    if (file.hasFileExtension ("aif;aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, 1,
                                                                              bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;

    // The stream is released only once the writer exists; if creation fails, the unique_ptr still
    // deletes the stream.
    stream.release();   // the writer owns it now
    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, (int) samples.size());
}
}
