/*
 * Factorises a non-negative spectrogram V, stored as numFrames frames of numRows values, into a
 * basis W (column j at j × numRows) and activations H (numComponents values per frame). A
 * continuity weight ties each frame's activations to its neighbours. Every iteration floors H,
 * copies W into a zero-padded copy and computes per-frame numerators and denominators in parallel
 * chunks; it then sweeps H frame by frame in order, computes W's terms per chunk, adds the chunks
 * in a fixed order and rescales W's columns. The chunk terms run either in hand-vectorised loops
 * compiled for three instruction sets or through the BLAS, and chunk bounds never depend on the
 * thread count.
 */
#include "engine/analysis/Factorisation.h"

#include "engine/analysis/GaussianGenerator.h"
#include "engine/analysis/MatrixProducts.h"
#include "engine/analysis/VectorOps.h"

#include <cblas.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    // Sixteen floats per vector: one AVX-512 register, two AVX or four SSE
    // ones. The width is fixed here, not by the processor, so every build
    // sums in the same order.
    constexpr int lanes = 16;
    using Lanes = float __attribute__ ((vector_size (lanes * sizeof (float))));

    // Activation chunks are fixed at 64 frames, and each writes only its own frames of numerators
    // and denominators.
    constexpr std::int64_t activationChunkFrames = 64;
    // Basis chunks hold at least 256 frames and number at most 256. For 1000 frames that gives 4
    // chunks of 256; for 100000 frames, chunks of 391 and 256 chunks.
    constexpr std::int64_t minBasisChunkFrames = 256;
    constexpr std::int64_t maxBasisChunks = 256;

    // memcpy loads and stores need no alignment, and a frame of V can start at any multiple of
    // numRows floats.
    inline void load (Lanes& v, const float* source) noexcept    { std::memcpy (&v, source, sizeof (Lanes)); }
    inline void store (float* dest, const Lanes& v) noexcept     { std::memcpy (dest, &v, sizeof (Lanes)); }

    // Below the floor, or NaN, becomes the floor.
    inline void floorLanes (Lanes& v, const Lanes& level) noexcept   { v = v >= level ? v : level; }

    // Adds halves pairwise, 16 to 8 to 4 to 2 to 1, in a fixed order, so every instruction set
    // gives the same sum.
    inline float horizontalSum (const Lanes& v) noexcept
    {
        float values[lanes];
        std::memcpy (values, &v, sizeof (Lanes));

        for (int width = lanes / 2; width > 0; width /= 2)
            for (int i = 0; i < width; ++i)
                values[i] += values[i + width];

        return values[0];
    }

    inline float floorAt (float value, float level) noexcept   { return VectorOps::floorAt (value, level); }
}

// The pointers and sizes of one factorise call: m rows, f frames, k components, epsilon as the
// floor of divisors and lambda as the continuity weight.
struct Factorisation::Problem
{
    const float* v;
    float* w;
    float* h;
    int m;
    std::int64_t f;
    int k;
    float epsilon;
    float lambda;
};

// There is one of these per worker index, so concurrent chunks never share scratch.
struct Factorisation::WorkerScratch
{
    // 2 K vectors for the fused loops. Aligned by hand: a container would
    // only align them for the baseline instruction set, and the wider copies
    // of the loops store them with aligned moves.
    struct FreeMemory { void operator() (void* p) const noexcept { std::free (p); } };
    std::unique_ptr<Lanes[], FreeMemory> accumulators;
    std::vector<float> model, q1, q2;  // rows x chunk frames for the BLAS
    // Holds the last partial tile of a frame of V, zero-padded to 16 lanes.
    float tail[lanes] {};
};

// The thread count fixed here decides how many scratch sets allocateScratch makes.
Factorisation::Factorisation (int numThreads, ChunkArithmetic chunkArithmetic, InstructionSet set)
    : workers (numThreads), arithmetic (chunkArithmetic), instructionSet (set)
{
}

// On hosts other than x86-64, only the baseline loops exist.
Factorisation::InstructionSet Factorisation::getWidestInstructionSet() noexcept
{
   #if defined (__x86_64__)
    // Sets up the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();

    // The levels as the compiler's own dispatch tests them; clang knows only
    // the single features.
    #if defined (__clang__)
     const bool v3 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
                      && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2");
     const bool v4 = v3 && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
                      && __builtin_cpu_supports ("avx512cd") && __builtin_cpu_supports ("avx512dq")
                      && __builtin_cpu_supports ("avx512vl");
    #else
     const bool v3 = __builtin_cpu_supports ("x86-64-v3");
     const bool v4 = __builtin_cpu_supports ("x86-64-v4");
    #endif

    if (v4)
        return InstructionSet::x86_64_v4;

    if (v3)
        return InstructionSet::x86_64_v3;
   #endif

    return InstructionSet::baseline;
}

Factorisation::~Factorisation() = default;

// Fills W with |N(0,1)| + 1 and H with |N(0,1)| + 0.0001 from one seeded generator, so every start
// value is positive and a given seed always gives the same start. W is drawn first, so swapping
// the two draws changes the values.
void Factorisation::makeStartValues (float* basis, int numRows, int numComponents,
                                     float* activations, std::int64_t numFrames, std::uint64_t seed)
{
    GaussianGenerator generator (0.0f, 1.0f, seed);
    const auto basisSize = (size_t) numRows * (size_t) numComponents;
    const auto activationSize = (size_t) numComponents * (size_t) numFrames;

    generator.generate (basis, basisSize);
    generator.generate (activations, activationSize);

    VectorOps::absolute (basis, basisSize);
    VectorOps::addConstant (basis, 1.0f, basisSize);
    VectorOps::absolute (activations, activationSize);
    VectorOps::addConstant (activations, 0.0001f, activationSize);
}

void Factorisation::allocateScratch (int m, std::int64_t f, int k)
{
    // Rows round up to whole 16-lane tiles, e.g. 513 rows to 528, whose last 15 rows stay zero in
    // paddedBasis.
    paddedRows = (m + lanes - 1) / lanes * lanes;
    basisChunkFrames = (int) std::max (minBasisChunkFrames, (f + maxBasisChunks - 1) / maxBasisChunks);
    numBasisChunks = (int) ((f + basisChunkFrames - 1) / basisChunkFrames);

    numerators.assign ((size_t) k * (size_t) f, 0.0f);
    denominators.assign ((size_t) k * (size_t) f, 0.0f);
    paddedBasis.assign ((size_t) k * (size_t) paddedRows, 0.0f);
    // Each basis chunk owns 2 × k × paddedRows floats: its numerators first, then its
    // denominators.
    basisPartials.assign ((size_t) numBasisChunks * 2 * (size_t) k * (size_t) paddedRows, 0.0f);
    basisNumerators.assign ((size_t) m * (size_t) k, 0.0f);
    basisDenominators.assign ((size_t) m * (size_t) k, 0.0f);

    scratch.clear();

    for (int i = 0; i < workers.getNumThreads(); ++i)
    {
        auto s = std::make_unique<WorkerScratch>();
        // 2k vectors, 64-byte aligned for the widest loads: numerators use the first k and
        // denominators the next k.
        s->accumulators.reset (static_cast<Lanes*> (std::aligned_alloc (64, 2 * (size_t) k * sizeof (Lanes))));

        if (arithmetic == ChunkArithmetic::blas)
        {
            // This scratch must fit both chunk sizes, because the activation and basis passes both
            // use it.
            const auto size = (size_t) m * (size_t) std::max ((std::int64_t) basisChunkFrames, activationChunkFrames);
            s->model.resize (size);
            s->q1.resize (size);
            s->q2.resize (size);
        }

        scratch.push_back (std::move (s));
    }
}

//==============================================================================
namespace
{
    // The read-only inputs that every chunk of one pass shares.
    struct ChunkView
    {
        const float* v;          // V
        const float* w;          // W, or its zero-padded copy for the fused loops
        const float* h;          // H
        int m, paddedRows, k;
        float epsilon;
    };

    // Numerators and denominators of H for frames first .. end - 1:
    // Num(:, f) = W^T (V / max(X^2, eps)), D(:, f) = W^T (1 / max(X, eps)),
    // X(:, f) = W H(:, f), with the K-vectors of sums kept in registers.
    template <int FixedK>
    void activationTermsFused (const ChunkView& c, std::int64_t first, std::int64_t end,
                               float* num, float* den, Lanes* accumulators, float* tail)
    {
        // FixedK = 10 gives the component loops a constant length, so the compiler can unroll them
        // and keep the 20 accumulators in registers; FixedK = 0 reads k at run time.
        const int k = FixedK > 0 ? FixedK : c.k;
        Lanes* accN = accumulators;
        Lanes* accD = accumulators + k;
        // Subtracting a zero vector from the scalar broadcasts epsilon into all 16 lanes.
        const Lanes eps = c.epsilon - Lanes {};
        // With 513 rows there are 32 full tiles and one partial tile.
        const int fullTiles = c.m / lanes;
        const int numTiles = c.paddedRows / lanes;

        for (auto f = first; f < end; ++f)
        {
            const float* h = c.h + f * k;
            const float* v = c.v + f * c.m;

            for (int j = 0; j < k; ++j)
            {
                accN[j] = Lanes {};
                accD[j] = Lanes {};
            }

            for (int tile = 0; tile < numTiles; ++tile)
            {
                const int row = tile * lanes;
                // x collects 16 rows of the model column W H(:, f).
                Lanes x {};

                for (int j = 0; j < k; ++j)
                {
                    Lanes w;
                    load (w, c.w + (size_t) j * (size_t) c.paddedRows + (size_t) row);
                    x += w * h[j];
                }

                Lanes data;

                if (tile < fullTiles)
                {
                    load (data, v + row);
                }
                else
                {
                    // A full 16-float load here would read past the end of the frame. The tail
                    // instead takes the m − row remaining values (1 for 513 rows) and zeros the
                    // rest.
                    std::fill (tail, tail + lanes, 0.0f);
                    std::copy (v + row, v + c.m, tail);
                    load (data, tail);
                }

                // The square is taken from the unfloored x, and only then is x itself floored;
                // floorLanes also replaces NaN with epsilon.
                Lanes squared = x * x;
                floorLanes (squared, eps);
                const Lanes q1 = data / squared;
                floorLanes (x, eps);
                const Lanes q2 = 1.0f / x;

                for (int j = 0; j < k; ++j)
                {
                    Lanes w;
                    load (w, c.w + (size_t) j * (size_t) c.paddedRows + (size_t) row);
                    accN[j] += w * q1;
                    accD[j] += w * q2;
                }
            }

            for (int j = 0; j < k; ++j)
            {
                // Outputs are frame-major like H, with k values per frame.
                num[f * k + j] = horizontalSum (accN[j]);
                den[f * k + j] = horizontalSum (accD[j]);
            }
        }
    }

    // One chunk's share of W's numerators and denominators:
    // sum over its frames of (V / max(X^2, eps)) H^T and (1 / max(X, eps)) H^T.
    // Rows run in register tiles, frames in order inside each tile.
    template <int FixedK>
    void basisTermsFused (const ChunkView& c, std::int64_t first, std::int64_t end,
                          float* partialNum, float* partialDen, Lanes* accumulators, float* tail)
    {
        const int k = FixedK > 0 ? FixedK : c.k;
        Lanes* accN = accumulators;
        Lanes* accD = accumulators + k;
        const Lanes eps = c.epsilon - Lanes {};
        const int fullTiles = c.m / lanes;
        const int numTiles = c.paddedRows / lanes;

        // Tiles run outermost, so one tile's k accumulator pairs stay in registers across all of
        // the chunk's frames.
        for (int tile = 0; tile < numTiles; ++tile)
        {
            const int row = tile * lanes;

            for (int j = 0; j < k; ++j)
            {
                accN[j] = Lanes {};
                accD[j] = Lanes {};
            }

            for (auto f = first; f < end; ++f)
            {
                const float* h = c.h + f * k;
                const float* v = c.v + f * c.m;
                Lanes x {};

                for (int j = 0; j < k; ++j)
                {
                    Lanes w;
                    load (w, c.w + (size_t) j * (size_t) c.paddedRows + (size_t) row);
                    x += w * h[j];
                }

                Lanes data;

                if (tile < fullTiles)
                {
                    load (data, v + row);
                }
                else
                {
                    std::fill (tail, tail + lanes, 0.0f);
                    std::copy (v + row, v + c.m, tail);
                    load (data, tail);
                }

                Lanes squared = x * x;
                floorLanes (squared, eps);
                const Lanes q1 = data / squared;
                floorLanes (x, eps);
                const Lanes q2 = 1.0f / x;

                for (int j = 0; j < k; ++j)
                {
                    accN[j] += q1 * h[j];
                    accD[j] += q2 * h[j];
                }
            }

            for (int j = 0; j < k; ++j)
            {
                // All 16 lanes are stored, padded rows included; the later chunk sum reads only
                // rows below m.
                store (partialNum + (size_t) j * (size_t) c.paddedRows + (size_t) row, accN[j]);
                store (partialDen + (size_t) j * (size_t) c.paddedRows + (size_t) row, accD[j]);
            }
        }
    }

    // The fused loops compiled once per instruction set; flatten inlines the
    // loops into each copy. Without contraction into fused multiply-adds every
    // copy computes the same values. The copy is picked when a factorisation is
    // made, not by the loader: resolvers that the loader runs come before any
    // sanitizer's runtime is set up.
    using ChunkKernel = void (*) (const ChunkView&, std::int64_t, std::int64_t, float*, float*, Lanes*, float*);

    // For each of the two passes there is one kernel for k = 10 and one for any k.
    struct ChunkKernels
    {
        ChunkKernel activationTen, activationAny, basisTen, basisAny;
    };

    template <int FixedK>
    __attribute__ ((flatten))
    void activationTermsBaseline (const ChunkView& c, std::int64_t first, std::int64_t end,
                                  float* num, float* den, Lanes* accumulators, float* tail)
    {
        activationTermsFused<FixedK> (c, first, end, num, den, accumulators, tail);
    }

    template <int FixedK>
    __attribute__ ((flatten))
    void basisTermsBaseline (const ChunkView& c, std::int64_t first, std::int64_t end,
                             float* partialNum, float* partialDen, Lanes* accumulators, float* tail)
    {
        basisTermsFused<FixedK> (c, first, end, partialNum, partialDen, accumulators, tail);
    }

   #if defined (__x86_64__)
    template <int FixedK>
    __attribute__ ((target ("arch=x86-64-v3"), flatten))
    void activationTermsV3 (const ChunkView& c, std::int64_t first, std::int64_t end,
                            float* num, float* den, Lanes* accumulators, float* tail)
    {
        activationTermsFused<FixedK> (c, first, end, num, den, accumulators, tail);
    }

    template <int FixedK>
    __attribute__ ((target ("arch=x86-64-v3"), flatten))
    void basisTermsV3 (const ChunkView& c, std::int64_t first, std::int64_t end,
                       float* partialNum, float* partialDen, Lanes* accumulators, float* tail)
    {
        basisTermsFused<FixedK> (c, first, end, partialNum, partialDen, accumulators, tail);
    }

    template <int FixedK>
    __attribute__ ((target ("arch=x86-64-v4"), flatten))
    void activationTermsV4 (const ChunkView& c, std::int64_t first, std::int64_t end,
                            float* num, float* den, Lanes* accumulators, float* tail)
    {
        activationTermsFused<FixedK> (c, first, end, num, den, accumulators, tail);
    }

    template <int FixedK>
    __attribute__ ((target ("arch=x86-64-v4"), flatten))
    void basisTermsV4 (const ChunkView& c, std::int64_t first, std::int64_t end,
                       float* partialNum, float* partialDen, Lanes* accumulators, float* tail)
    {
        basisTermsFused<FixedK> (c, first, end, partialNum, partialDen, accumulators, tail);
    }
   #endif

    // Chooses among the compiled copies by the instruction set fixed at construction.
    ChunkKernels getChunkKernels ([[maybe_unused]] Factorisation::InstructionSet set) noexcept
    {
        using Set = Factorisation::InstructionSet;

       #if defined (__x86_64__)
        if (set == Set::x86_64_v4)
            return { activationTermsV4<10>, activationTermsV4<0>, basisTermsV4<10>, basisTermsV4<0> };

        if (set == Set::x86_64_v3)
            return { activationTermsV3<10>, activationTermsV3<0>, basisTermsV3<10>, basisTermsV3<0> };
       #endif

        return { activationTermsBaseline<10>, activationTermsBaseline<0>, basisTermsBaseline<10>, basisTermsBaseline<0> };
    }

    // The model of a chunk on the BLAS, then its two quotients in place.
    void chunkQuotientsBlas (const ChunkView& c, std::int64_t first, std::int64_t end,
                             float* model, float* q1, float* q2)
    {
        // model, q1 and q2 are m × frames, laid out frame by frame like V, so element i of each
        // matches v[i].
        const int frames = (int) (end - first);
        MatrixProducts::multiply (c.w, c.h + first * c.k, model, c.m, frames, c.k);

        const auto count = (size_t) c.m * (size_t) frames;
        const float* v = c.v + first * c.m;

        for (size_t i = 0; i < count; ++i)
        {
            const auto x = model[i];
            q1[i] = v[i] / floorAt (x * x, c.epsilon);
            q2[i] = 1.0f / floorAt (x, c.epsilon);
        }
    }
}

void Factorisation::runActivationTerms (const Problem& p)
{
    // The BLAS reads W unpadded; the fused loops read paddedBasis, which is refreshed at the start
    // of each iteration.
    const ChunkView view { p.v, arithmetic == ChunkArithmetic::blas ? p.w : paddedBasis.data(), p.h,
                           p.m, paddedRows, p.k, p.epsilon };
    // Rounded up: 1000 frames give 16 chunks, the last of them 40 frames long.
    const auto numChunks = (int) ((p.f + activationChunkFrames - 1) / activationChunkFrames);
    const auto kernels = getChunkKernels (instructionSet);

    workers.run (numChunks, [&] (int chunk, int worker)
    {
        const auto first = chunk * activationChunkFrames;
        const auto end = std::min (p.f, first + activationChunkFrames);
        auto& s = *scratch[(size_t) worker];

        if (arithmetic == ChunkArithmetic::blas)
        {
            chunkQuotientsBlas (view, first, end, s.model.data(), s.q1.data(), s.q2.data());
            const int frames = (int) (end - first);
            // Each product writes k values per frame straight into this chunk's frames of the
            // shared arrays.
            MatrixProducts::multiplyTransposedA (p.w, s.q1.data(), numerators.data() + first * p.k, p.k, frames, p.m);
            MatrixProducts::multiplyTransposedA (p.w, s.q2.data(), denominators.data() + first * p.k, p.k, frames, p.m);
        }
        else
        {
            const auto kernel = p.k == 10 ? kernels.activationTen : kernels.activationAny;
            kernel (view, first, end, numerators.data(), denominators.data(), s.accumulators.get(), s.tail);
        }
    });
}

void Factorisation::runBasisTerms (const Problem& p)
{
    const ChunkView view { p.v, arithmetic == ChunkArithmetic::blas ? p.w : paddedBasis.data(), p.h,
                           p.m, paddedRows, p.k, p.epsilon };
    const auto partialSize = (size_t) p.k * (size_t) paddedRows;
    const auto kernels = getChunkKernels (instructionSet);

    workers.run (numBasisChunks, [&] (int chunk, int worker)
    {
        const auto first = (std::int64_t) chunk * basisChunkFrames;
        const auto end = std::min (p.f, first + basisChunkFrames);
        auto& s = *scratch[(size_t) worker];
        // This chunk's slot starts at 2 × chunk × partialSize, and partialDen follows partialNum.
        auto* partialNum = basisPartials.data() + 2 * (size_t) chunk * partialSize;
        auto* partialDen = partialNum + partialSize;

        if (arithmetic == ChunkArithmetic::blas)
        {
            chunkQuotientsBlas (view, first, end, s.model.data(), s.q1.data(), s.q2.data());
            const int frames = (int) (end - first);
            const auto* h = p.h + first * p.k;
            MatrixProducts::multiplyTransposedB (s.q1.data(), h, partialNum, p.m, p.k, frames);
            MatrixProducts::multiplyTransposedB (s.q2.data(), h, partialDen, p.m, p.k, frames);
        }
        else
        {
            const auto kernel = p.k == 10 ? kernels.basisTen : kernels.basisAny;
            kernel (view, first, end, partialNum, partialDen, s.accumulators.get(), s.tail);
        }
    });

    // The chunks' shares, added in chunk order: the same sums for any number
    // of threads. Columns of the result are independent, so they can spread.
    const auto stride = arithmetic == ChunkArithmetic::blas ? (size_t) p.m : (size_t) paddedRows;

    // The BLAS leaves partials with a column stride of m, the fused loops with paddedRows. Sums
    // are kept in double and written compactly at column × m + row.
    workers.run (p.k, [&] (int column, int)
    {
        for (int row = 0; row < p.m; ++row)
        {
            const auto offset = (size_t) column * stride + (size_t) row;
            double numerator = 0.0, denominator = 0.0;

            for (int chunk = 0; chunk < numBasisChunks; ++chunk)
            {
                const auto* partialNum = basisPartials.data() + 2 * (size_t) chunk * partialSize;
                numerator += (double) partialNum[offset];
                denominator += (double) partialNum[partialSize + offset];
            }

            const auto index = (size_t) column * (size_t) p.m + (size_t) row;
            basisNumerators[index] = (float) numerator;
            basisDenominators[index] = (float) denominator;
        }
    });
}

// Each frame's new activations use the previous frame's new values and the next frame's
// iteration-start values, so frames must run strictly in order and cannot be spread over workers.
// With lambda = 0, every branch reduces to old × sqrt(Num / Den).
bool Factorisation::sweepActivations (const Problem& p, const JobControl& control)
{
    const int k = p.k;
    const auto lambda = p.lambda;
    const auto eps = p.epsilon;
    const auto lambdaSquared = lambda * lambda;
    float* h = p.h;
    const float* num = numerators.data();
    const float* den = denominators.data();

    // H is swept in place: when frame f is written, H(:, f) still holds the
    // activations of the iteration's start (Hold), H(:, f + 1) too, and
    // H(:, f - 1) holds the new ones.
    for (int j = 0; j < k; ++j)
    {
        // For the first frame, which has no left neighbour, h is the positive root of a·h² − λ·h −
        // Num·Hold² = 0, where a = Den + λ / H(:, 1).
        const auto a = den[j] + lambda / floorAt (h[k + j], eps);
        const auto old = h[j];
        const auto q = lambdaSquared + 4.0f * a * num[j] * (old * old);
        h[j] = (std::sqrt (q) + lambda) / floorAt (2.0f * a, eps);
    }

    // factorise guarantees f ≥ 2, so frame 0 and the last frame are distinct.
    const auto last = p.f - 1;

    for (std::int64_t f = 1; f < last; ++f)
    {
        // A stop here leaves H partly swept, and the caller then reports the run as unfinished.
        if (control.stopRequested())
            return false;

        auto* column = h + f * k;

        for (int j = 0; j < k; ++j)
        {
            const auto old = column[j];
            // column[j − k] is the previous frame, already updated in this sweep; column[j + k] is
            // the next frame, not yet updated.
            const auto numerator = num[f * k + j] * (old * old) + lambda * column[j - k];
            const auto denominator = floorAt (den[f * k + j] + lambda / floorAt (column[j + k], eps), eps);
            column[j] = std::sqrt (numerator / denominator);
        }
    }

    auto* column = h + last * k;

    for (int j = 0; j < k; ++j)
    {
        const auto old = column[j];
        const auto d = den[last * k + j];
        const auto b = num[last * k + j] * (old * old) + lambda * column[j - k];
        // For the last frame, which has no right neighbour, h is the positive root of d·h² + λ·h −
        // b = 0.
        const auto q = lambdaSquared + 4.0f * d * b;
        column[j] = (std::sqrt (q) - lambda) / (2.0f * floorAt (d, eps));
    }

    return true;
}

void Factorisation::updateBasis (const Problem& p)
{
    const auto size = (size_t) p.m * (size_t) p.k;
    VectorOps::floorAt (basisDenominators.data(), size, p.epsilon);

    for (size_t i = 0; i < size; ++i)
        p.w[i] *= basisNumerators[i] / basisDenominators[i];

    // Columns of W to unit sum, the scale moved into H: W H is unchanged.
    for (int j = 0; j < p.k; ++j)
    {
        auto* column = p.w + (size_t) j * (size_t) p.m;
        const auto columnSum = (float) VectorOps::sum (column, (size_t) p.m);

        // For example, a column that sums to 2 is halved while that component's activation in
        // every frame doubles.
        for (std::int64_t f = 0; f < p.f; ++f)
            p.h[f * p.k + j] *= columnSum;

        VectorOps::divideByConstant (column, floorAt (columnSum, p.epsilon), (size_t) p.m);
    }
}

bool Factorisation::factorise (const float* spectrogram, float* basis, float* activations,
                               int numRows, std::int64_t numFrames, int numComponents,
                               const Settings& settings, const JobControl& control)
{
    // With fewer than two frames, the sweep would have no distinct first and last frame.
    if (numRows <= 0 || numComponents <= 0 || numFrames < 2)
        return false;

    allocateScratch (numRows, numFrames, numComponents);

    const Problem p { spectrogram, basis, activations, numRows, numFrames, numComponents,
                      settings.epsilon, settings.continuityWeight };

    // The BLAS runs inside our workers' chunks: its own threads would only
    // compete with them.
    const auto blasThreads = openblas_get_num_threads();

    if (arithmetic == ChunkArithmetic::blas)
        openblas_set_num_threads (1);

    bool finished = true;

    for (int iteration = 1; iteration <= settings.numIterations; ++iteration)
    {
        if (control.stopRequested())
        {
            finished = false;
            break;
        }

        VectorOps::floorAt (activations, (size_t) numComponents * (size_t) numFrames, settings.epsilon);

        // Only the first m rows of each padded column are written; the padding rows stay zero from
        // allocateScratch.
        for (int j = 0; j < numComponents; ++j)
            std::copy (basis + (size_t) j * (size_t) numRows, basis + (size_t) (j + 1) * (size_t) numRows,
                       paddedBasis.begin() + (std::ptrdiff_t) j * paddedRows);

        runActivationTerms (p);

        if (! sweepActivations (p, control))
        {
            finished = false;
            break;
        }

        runBasisTerms (p);
        updateBasis (p);

        // Progress runs from 1/numIterations after the first completed iteration up to 1 after the
        // last.
        control.setProgress ((double) iteration / (double) settings.numIterations);

        if (control.stopRequested())
        {
            finished = false;
            break;
        }
    }

    // Restores the thread count read before the loop, on every way out of the loop, stops
    // included.
    if (arithmetic == ChunkArithmetic::blas)
        openblas_set_num_threads (blasThreads);

    // Gives false when stopped, and W and H then hold whatever state the run had reached rather
    // than a finished factorisation.
    return finished;
}
