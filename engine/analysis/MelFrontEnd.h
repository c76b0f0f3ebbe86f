#pragma once

#include "engine/analysis/ChunkWorkers.h"
#include "engine/analysis/RealTransform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/**
    The frame-level signal path of the analysis: framing a signal with the
    analysis window, forward and inverse transforms of all frames, overlap-add
    back into a signal, magnitudes, the mel projection and the choice of a
    track's reference frames.

    Frames are transformSize floats each, frame f at f x transformSize; a
    signal of S samples gives getNumFrames (S) frames, frame f covering samples
    f x hop - transformSize to f x hop - 1 (zero outside the signal). Spectra
    are getNumBins() interleaved complex values per frame, frame f at complex
    offset f x getNumBins(). Framing, both transforms and overlap-add together
    give the signal back when the window's squares add up to 2 over the frames
    that overlap (the sine window with hop transformSize / 4 does).

    Owned by the analysis job and called on its thread. Every buffer is the
    caller's; the work inside a call is spread over the object's own worker
    threads in chunks of frames, and the results are the same for every thread
    count.
*/
class MelFrontEnd
{
public:
    /** transformSize is a power of two and hopSize divides it. */
    MelFrontEnd (int transformSize, int hopSize, int numThreads);

    int getTransformSize() const noexcept   { return transformSize; }
    int getHopSize() const noexcept         { return hopSize; }
    int getNumBins() const noexcept         { return transformSize / 2 + 1; }

    /** S / hop + 1 + 2 (transformSize / hop) frames for a signal of S samples. */
    static std::int64_t getNumFrames (std::int64_t signalLength, int transformSize, int hopSize) noexcept;
    std::int64_t getNumFrames (std::int64_t signalLength) const noexcept;

    /** Fills numFrames windowed frames from a signal of signalLength samples. */
    void frameSignal (const float* signal, std::int64_t signalLength, const float* window,
                      float* frames, std::int64_t numFrames);

    /** One unscaled forward transform per frame: frames in, spectra out. */
    void forwardTransform (const float* frames, float* spectra, std::int64_t numFrames);

    /** One inverse transform per frame, divided by 2 x transformSize. */
    void inverseTransform (const float* spectra, float* frames, std::int64_t numFrames);

    /** Multiplies every frame by the window and adds frame f at f x hop -
        transformSize into an output of outputLength samples, which it
        overwrites; parts of frames outside the output are dropped. */
    void overlapAdd (const float* frames, std::int64_t numFrames, const float* window,
                     float* output, std::int64_t outputLength);

    /** |X| of numFrames spectra, getNumBins() floats per frame. */
    void magnitudes (const float* spectra, float* dest, std::int64_t numFrames);

    /** dest = (melBank x magnitudes) squared element-wise. melBank is numBands x
        getNumBins(), column-major; dest is numBands rows of numFrames columns
        with leading dimension destStride (>= numBands), so a track's bands
        can go straight into its rows of the stacked spectrogram. */
    void melSpectrogram (const float* magnitudes, const float* melBank, int numBands,
                         float* dest, std::int64_t destStride, std::int64_t numFrames);

    /** Picks a track's reference frames: the energies (sums of squares of the
        windowed samples) of frames firstFrame .. numFrames - 1 in descending
        order, equal energies in frame order, NaN last. Writes the frame
        numbers, counted from firstFrame, of the strongest
        min (numReferences, numFrames - firstFrame) frames to references and
        returns how many it wrote; the slots after them are left alone. */
    int pickReferenceFrames (const float* frames, std::int64_t numFrames, std::int64_t firstFrame,
                             std::int32_t* references, int numReferences);

    /** The buffers of one track's first pass, all the caller's: frames
        (numFrames x transformSize), spectra (numFrames x getNumBins() complex)
        and magnitudes (numFrames x getNumBins()). */
    struct TrackBuffers
    {
        float* frames = nullptr;
        float* spectra = nullptr;
        float* magnitudes = nullptr;
    };

    /** The first pass of one track: frames the signal, transforms it, and
        writes its mel spectrogram into dest (as melSpectrogram). When
        references is not null it also picks the reference frames (as
        pickReferenceFrames, from firstReferenceFrame) and returns their count;
        else it returns 0. */
    int analyseTrack (const float* signal, std::int64_t signalLength, std::int64_t numFrames,
                      const float* window, const float* melBank, int numBands,
                      const TrackBuffers& buffers, float* dest, std::int64_t destStride,
                      std::int64_t firstReferenceFrame, std::int32_t* references, int numReferences);

    /** Prepares the padded signal of a track when tom templates are used: when
        tomTemplate is not null, copies of it are written back to back from
        the start; then the track's samples go to offset prependLength. The
        rest of the prepend region keeps what the buffer held, as the passes
        over the tracks expect. */
    static void writePaddedSignal (float* padded, std::int64_t prependLength,
                                   const float* tomTemplate, int templateLength, int numCopies,
                                   const float* samples, std::int64_t length) noexcept;

private:
    template <typename Function>
    void forEachFrameChunk (std::int64_t numFrames, Function&& function);

    int transformSize, hopSize;
    RealTransform transform;
    ChunkWorkers workers;
    std::vector<std::unique_ptr<RealTransform::Scratch>> scratch;   // one per worker
};
