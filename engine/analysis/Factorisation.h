#pragma once

#include "engine/analysis/ChunkWorkers.h"
#include "engine/jobs/Job.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/**
    The joint factorisation of a group's stacked mel spectrogram V (M x F) into
    a basis W (M x K) and activations H (K x F) shared by all tracks:
    multiplicative Itakura-Saito updates with a continuity term between
    neighbouring frames, whose per-frame activation update is the positive
    root of a quadratic. All matrices are column-major floats.

    The model X = W H is never stored. Each half-iteration walks the frames
    once in fixed-size chunks, rebuilding X column by column from W and H:
    the H half writes the numerators and denominators of every frame, the W
    half sums each chunk's share of W's numerators and denominators, and those
    partial sums are combined in chunk order. Chunk bounds depend only on the
    sizes, never on the thread count, so the results are identical whatever
    the number of threads. The H update's sweep over frames stays sequential,
    because each frame reads the new activations of the frame before it.

    Owned by the analysis job and called on its thread; the object owns its
    worker threads and its scratch, which is (re)allocated by every call of
    factorise.
*/
class Factorisation
{
public:
    struct Settings
    {
        float continuityWeight = 50.0f;   // lambda
        float epsilon = 1.0e-24f;         // floor of every divisor and of H
        int numIterations = 75;
    };

    /** How each chunk's arithmetic is done: loops that keep the K-vectors in
        registers, or the BLAS on every chunk (kept to compare speed). */
    enum class ChunkArithmetic { fusedLoops, blas };

    /** The instruction sets the fused loops are compiled for. Every copy
        computes the same values; wider ones are faster. */
    enum class InstructionSet { baseline, x86_64_v3, x86_64_v4 };

    /** The widest set this processor runs. */
    static InstructionSet getWidestInstructionSet() noexcept;

    explicit Factorisation (int numThreads, ChunkArithmetic arithmetic = ChunkArithmetic::fusedLoops,
                            InstructionSet instructionSet = getWidestInstructionSet());
    ~Factorisation();

    /** The start values: one Gaussian sequence (mean 0, deviation 1) fills W
        (numRows x numComponents, in storage order) and then H (numComponents x
        numFrames); W becomes |W| + 1 and H becomes |H| + 0.0001. */
    static void makeStartValues (float* basis, int numRows, int numComponents,
                                 float* activations, std::int64_t numFrames, std::uint64_t seed = 1);

    /** Runs the iterations on W and H in place, which must hold their start
        values. After iteration n the progress is n / numIterations. A stop is
        asked for before every iteration, before every middle frame of the H
        sweep and after every iteration.

        Returns true after the last iteration; false when asked to stop (W and
        H then hold a partial update) or when the sizes cannot be factorised
        (fewer than 2 frames, or no rows or components). */
    bool factorise (const float* spectrogram, float* basis, float* activations,
                    int numRows, std::int64_t numFrames, int numComponents,
                    const Settings& settings, const JobControl& control = {});

private:
    struct Problem;
    struct WorkerScratch;

    void allocateScratch (int numRows, std::int64_t numFrames, int numComponents);
    void runActivationTerms (const Problem&);
    void runBasisTerms (const Problem&);
    bool sweepActivations (const Problem&, const JobControl&);
    void updateBasis (const Problem&);

    ChunkWorkers workers;
    ChunkArithmetic arithmetic;
    InstructionSet instructionSet;

    std::vector<float> numerators, denominators;         // K x F: the H half's terms
    std::vector<float> paddedBasis;                      // K columns of paddedRows, zero below M
    std::vector<float> basisPartials;                    // per chunk: numerators then denominators
    std::vector<float> basisNumerators, basisDenominators;   // M x K
    std::vector<std::unique_ptr<WorkerScratch>> scratch; // one per worker
    int paddedRows = 0;
    int basisChunkFrames = 0;
    int numBasisChunks = 0;
};
