#pragma once

#include "engine/analysis/ChunkWorkers.h"
#include "engine/analysis/RealTransform.h"
#include "engine/model/DrumType.h"
#include "engine/storage/LargeBufferAllocator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/**
    The second pass of the analysis: turns the factorisation of a group into
    the layers of each close-microphone track.

    For one track, every component's time signal is rebuilt through a soft
    mask (the component's share of the model) on the track's own spectrum, and
    scored by its mean cosine similarity with the track's reference frames.
    The components are then scaled to the track's energy and put in order:
    by score, or, for a hi-hat track, by likeness to the hi-hat with the
    components that follow the kick or snare pushed to the back. When layer 0
    would clip, all layers are scaled down; the residual of the first five
    layers becomes the sixth.

    The rebuild walks the track in fixed chunks of frames and does framing,
    transform, the masks of all components, their inverse transforms,
    similarities and overlap-add in one sweep, so no spectrogram of the whole
    track is stored. Chunk bounds and the order of every sum depend only on
    the sizes, so results are identical for any number of threads.

    Owned by the analysis job and used on its thread, one track at a time. The
    object owns its worker threads and keeps the kick and snare envelopes of
    one analysis.
*/
class LayerSynthesis
{
public:
    LayerSynthesis (int transformSize, int hopSize, int numComponents, int numThreads);
    ~LayerSynthesis();

    LayerSynthesis (const LayerSynthesis&) = delete;
    LayerSynthesis& operator= (const LayerSynthesis&) = delete;

    int getNumBins() const noexcept   { return transformSize / 2 + 1; }

    //==============================================================================
    /** Maps the basis W (numBands x numTracks rows, numComponents columns,
        column-major) to frequency bins with the interpolation positions:
        component k in track t goes to dest + (k x numTracks + t) x numBins. */
    static void interpolateBasis (const float* basis, int numBands, int numTracks, int numComponents,
                                  const float* positions, int numBins, float* dest);

    /** What the rebuild of one track reads; every buffer is the caller's. */
    struct ComponentInput
    {
        const float* signal = nullptr;           // the track, or its padded signal
        std::int64_t signalLength = 0;
        std::int64_t numFrames = 0;              // frames of the signal (MelFrontEnd::getNumFrames)
        const float* window = nullptr;           // transformSize values

        const float* componentSpectra = nullptr; // component k's numBins values at k x componentStride
        std::int64_t componentStride = 0;
        const float* activations = nullptr;      // numComponents x numFrames, column-major

        const std::int32_t* references = nullptr;   // frame numbers counted from firstReferenceFrame
        int numReferences = 0;
        std::int64_t firstReferenceFrame = 0;

        std::int64_t outputStart = 0;            // where in the signal the track's samples begin
        std::int64_t outputLength = 0;
        float epsilon = 1.0e-24f;
    };

    /**
        Rebuilds every component: componentSignals[k] receives outputLength
        samples from outputStart of component k's resynthesis. When
        lastComponentPrepend is not null it receives the last component's
        resynthesis of signal samples 0 .. outputStart - 1.

        Returns the components' scores: the mean similarity of each component's
        frames with the track's own at the reference frames. progress is told
        the stage fraction (1/6 to 1/3) as the sweep goes on, on this thread.
    */
    std::vector<float> synthesiseComponents (const ComponentInput& input, float* const* componentSignals,
                                             float* lastComponentPrepend,
                                             const std::function<void (double)>& progress = {});

    //==============================================================================
    /** The facts of one close-microphone track and its group that the
        arrangement of its layers depends on. */
    struct TrackFacts
    {
        DrumType type = DrumType::other;
        bool groupHasHiHat = false, groupHasKick = false, groupHasSnare = false;
        float similarityThreshold = 0.7f;
        float epsilon = 1.0e-24f;
    };

    struct Arrangement
    {
        float gain = 0.0f;                 // sqrt (track energy / component energy), 0 when undefined
        std::vector<int> layerOrder;       // layer i holds component layerOrder[i]
        float clipScale = 1.0f;            // applied to every layer after the gain
        bool failed = false;               // a layer holds a sample that is not finite
    };

    /**
        Turns the component signals of a track into its layers, in place:
        layers[k] holds component k on entry and layer k on return (component
        layerOrder[k] times gain, times clipScale). Also makes the kick or snare
        envelope from layer 0 of the first Kick or Snare track of a group with
        a hi-hat track. progress is told the stage fractions 5/12 and 1/2.
    */
    Arrangement arrangeLayers (float* const* layers, const float* samples, std::int64_t length,
                               const std::vector<float>& scores, const TrackFacts& facts,
                               const std::function<void (double)>& progress = {});

    /** Layer 5 becomes samples - (layer 0 + ... + layer 4), so the six stored
        layers add up to the track. */
    void formResidual (float* const* layers, const float* samples, std::int64_t length);

    /** Forgets the kick and snare envelopes (at the start and end of an analysis). */
    void clearEnvelopes();

    const LargeVector<float>& getKickEnvelope() const noexcept    { return kickEnvelope; }
    const LargeVector<float>& getSnareEnvelope() const noexcept   { return snareEnvelope; }

    //==============================================================================
    /** The signed cosine of two vectors: float dot product over the roots of
        the double sums of squares, a sum not above 0 and a root of 0 being
        replaced by epsilon. */
    static float cosineSimilarity (const float* a, const float* b, std::int64_t count, float epsilon) noexcept;

    /** sqrt (trackEnergy / componentEnergy) in single precision; 0 when the
        component energy is not above 0 or the gain is not finite, so a silent
        track or silent components give silent layers. */
    static float getGain (double componentEnergy, double trackEnergy) noexcept;

    /** The component indexes by descending score; equal scores in index order. */
    static std::vector<int> rankComponents (const std::vector<float>& scores);

    /**
        The layer order of a hi-hat track. The kick and snare similarities
        (zeros where the group has no such track) are divided by their maximum
        unless it is 0; a component whose normalised kick or snare similarity
        reaches the threshold is flagged and goes to the back (the first
        flagged to the last layer), the others go to the front in descending
        order of hi-hat similarity.
    */
    static std::vector<int> assignHiHatLayers (const std::vector<float>& hiHatSimilarities,
                                               std::vector<float> kickSimilarities,
                                               std::vector<float> snareSimilarities, float threshold);

    /** Divides the values by their maximum, unless that is 0 (or there is none). */
    static void normaliseByMaximum (std::vector<float>& values) noexcept;

    /** The taps of the envelope's smoothing filter. */
    static const std::array<float, 5> envelopeTaps;

    /** dest = |the 5-tap smoothing filter of signal|, delay line starting at zero. */
    static void makeEnvelope (const float* signal, std::int64_t length, float* dest) noexcept;

    /** cosineSimilarity (envelope of signal, envelope), without storing the first envelope. */
    static float envelopeSimilarity (const float* signal, const float* envelope, std::int64_t length, float epsilon) noexcept;

private:
    struct WorkerScratch;

    void processChunk (const ComponentInput&, int chunk, int worker, float* const* componentSignals,
                       float* lastComponentPrepend);
    std::int64_t getChunkStart (int chunk) const noexcept;

    template <typename Function>
    void forEachSampleBlock (std::int64_t length, Function&& function);

    void permuteAndScale (float* const* layers, const std::vector<int>& order, float gain, std::int64_t length);

    int transformSize, hopSize, numComponents;
    RealTransform transform;
    ChunkWorkers workers;
    std::vector<std::unique_ptr<WorkerScratch>> scratch;   // one per worker

    // State of the sweep over one track.
    std::int64_t sweepFrames = 0;
    int numChunks = 0;
    std::vector<std::int32_t> referenceSlots;    // per frame: its reference slot, or -1
    std::vector<float> similarities;             // numComponents x reference slots
    LargeVector<float> chunkEdges;               // per chunk and component: head, then tail

    LargeVector<float> kickEnvelope, snareEnvelope;
};
