#include "engine/analysis/RealTransform.h"

#include <fftw3.h>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

struct RealTransform::Plans
{
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};

namespace
{
    // The plans of every size used so far. They live as long as the process:
    // they are few (one pair per transform size) and every analysis at that
    // rate reuses them. FFTW's own memory goes with them at exit.
    struct PlanCache
    {
        ~PlanCache()
        {
            for (auto& [size, plans] : plansBySize)
            {
                fftwf_destroy_plan (plans.forwardPlan);
                fftwf_destroy_plan (plans.inversePlan);
            }

            fftwf_cleanup();
        }

        std::mutex lock;   // FFTW's planner is not thread-safe
        std::map<int, RealTransform::Plans> plansBySize;
    };

    PlanCache& getPlanCache()
    {
        static PlanCache cache;
        return cache;
    }
}

RealTransform::RealTransform (int transformSize)
    : size (transformSize)
{
    if (size < 4 || (size & (size - 1)) != 0)
        throw std::invalid_argument ("RealTransform: the size must be a power of two, at least 4");

    auto& cache = getPlanCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    auto& entry = cache.plansBySize[size];

    if (entry.forwardPlan == nullptr)
    {
        auto* real = fftwf_alloc_real ((size_t) size);
        auto* complex = fftwf_alloc_complex ((size_t) size / 2 + 1);

        // FFTW_ESTIMATE picks the same algorithm on every run, so a group
        // analysed twice gives the same numbers to the last bit.
        entry.forwardPlan = fftwf_plan_dft_r2c_1d (size, real, complex, FFTW_ESTIMATE);
        entry.inversePlan = fftwf_plan_dft_c2r_1d (size, complex, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);

        fftwf_free (real);
        fftwf_free (complex);
    }

    plans = &entry;
}

RealTransform::Scratch::Scratch (const RealTransform& transform)
{
    real = fftwf_alloc_real ((size_t) transform.size);
    complex = reinterpret_cast<float*> (fftwf_alloc_complex ((size_t) transform.size / 2 + 1));
}

RealTransform::Scratch::~Scratch()
{
    fftwf_free (real);
    fftwf_free (complex);
}

void RealTransform::forward (const float* input, float* spectrum, Scratch& scratch) const noexcept
{
    // Through aligned scratch: the caller's frames and spectra need not share
    // the alignment the plan was made with.
    std::memcpy (scratch.real, input, sizeof (float) * (size_t) size);
    fftwf_execute_dft_r2c (plans->forwardPlan, scratch.real, reinterpret_cast<fftwf_complex*> (scratch.complex));
    std::memcpy (spectrum, scratch.complex, sizeof (float) * 2 * (size_t) getNumBins());
}

void RealTransform::inverse (const float* spectrum, float* output, float scale, Scratch& scratch) const noexcept
{
    std::memcpy (scratch.complex, spectrum, sizeof (float) * 2 * (size_t) getNumBins());
    fftwf_execute_dft_c2r (plans->inversePlan, reinterpret_cast<fftwf_complex*> (scratch.complex), scratch.real);

    for (int i = 0; i < size; ++i)
        output[i] = scratch.real[i] * scale;
}
