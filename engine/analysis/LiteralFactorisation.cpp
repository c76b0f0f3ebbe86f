/*
 * Runs the factorisation as whole-matrix steps. Each iteration builds the quotients V / max(X²,
 * eps) and 1 / max(X, eps) from the model X = W H. It multiplies them by W^T to update H frame by
 * frame, with a continuity term that ties neighbouring frames together, and then recomputes X. It
 * then updates W multiplicatively from the same quotients taken against H^T. Finally each column
 * of W is scaled to sum to 1 and the matching row of H is multiplied by that sum. X must equal W H
 * whenever a quotient is formed, so it is rebuilt after each factor changes.
 */
#include "engine/analysis/LiteralFactorisation.h"

#include "engine/analysis/MatrixProducts.h"
#include "engine/analysis/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool factoriseLiterally (const float* v, float* w, float* h, int m, std::int64_t f, int k,
                         const Factorisation::Settings& settings, const JobControl& control)
{
    using VectorOps::floorAt;

    // At least two frames are needed because the first and last frames have update formulas of
    // their own; with two frames the middle loop does nothing.
    if (m <= 0 || k <= 0 || f < 2)
        return false;

    const auto eps = settings.epsilon;
    const auto lambda = settings.continuityWeight;
    const auto modelSize = (size_t) m * (size_t) f;
    const auto activationSize = (size_t) k * (size_t) f;
    const auto basisSize = (size_t) m * (size_t) k;
    const int frames = (int) f;

    std::vector<float> x (modelSize), q (modelSize);
    std::vector<float> num (activationSize), den (activationSize), old (activationSize);
    std::vector<float> numW (basisSize), denW (basisSize), ratio (basisSize);

    const auto exitRequested = [&] { return control.stopRequested(); };

    MatrixProducts::multiply (w, h, x.data(), m, frames, k);

    for (int iteration = 1; iteration <= settings.numIterations; ++iteration)
    {
        // A stop request returns false at once, leaving w and h as far as the iterations got.
        if (exitRequested())
            return false;

        VectorOps::floorAt (h, activationSize, eps);
        // old keeps this iteration's floored H: every frame's update scales num by old², while the
        // neighbour terms read h, which is updated in place.
        std::copy (h, h + activationSize, old.begin());

        // Num = W^T (V / max(X^2, eps))
        VectorOps::multiply (x.data(), x.data(), q.data(), modelSize);
        VectorOps::floorAt (q.data(), modelSize, eps);
        VectorOps::divide (v, q.data(), q.data(), modelSize);
        MatrixProducts::multiplyTransposedA (w, q.data(), num.data(), k, frames, m);

        // D = W^T (1 / max(X, eps))
        VectorOps::floorAt (x.data(), modelSize, eps);
        VectorOps::reciprocal (x.data(), q.data(), modelSize);
        MatrixProducts::multiplyTransposedA (w, q.data(), den.data(), k, frames, m);

        for (int j = 0; j < k; ++j)
        {
            const auto a = den[(size_t) j] + lambda / floorAt (h[k + j], eps);
            const auto qq = lambda * lambda + 4.0f * a * num[(size_t) j] * (old[(size_t) j] * old[(size_t) j]);
            h[j] = (std::sqrt (qq) + lambda) / floorAt (2.0f * a, eps);
        }

        // Frames are updated in ascending order, so h[i - k] is the previous frame's new value and
        // h[i + k] is the next frame's value from before this sweep.
        for (std::int64_t frame = 1; frame < f - 1; ++frame)
        {
            if (exitRequested())
                return false;

            for (int j = 0; j < k; ++j)
            {
                const auto i = (size_t) (frame * k + j);
                const auto numerator = num[i] * (old[i] * old[i]) + lambda * h[i - (size_t) k];
                const auto denominator = floorAt (den[i] + lambda / floorAt (h[i + (size_t) k], eps), eps);
                h[i] = std::sqrt (numerator / denominator);
            }
        }

        // The last frame has no next neighbour, so its quadratic has only the previous frame's
        // term.
        for (int j = 0; j < k; ++j)
        {
            const auto i = (size_t) ((f - 1) * k + j);
            const auto b = num[i] * (old[i] * old[i]) + lambda * h[i - (size_t) k];
            const auto qq = lambda * lambda + 4.0f * den[i] * b;
            h[i] = (std::sqrt (qq) - lambda) / (2.0f * floorAt (den[i], eps));
        }

        MatrixProducts::multiply (w, h, x.data(), m, frames, k);

        // NumW = (V / max(X^2, eps)) H^T
        VectorOps::multiply (x.data(), x.data(), q.data(), modelSize);
        VectorOps::floorAt (q.data(), modelSize, eps);
        VectorOps::divide (v, q.data(), q.data(), modelSize);
        MatrixProducts::multiplyTransposedB (q.data(), h, numW.data(), m, k, frames);

        // DenW = (1 / max(X, eps)) H^T, floored
        VectorOps::floorAt (x.data(), modelSize, eps);
        VectorOps::reciprocal (x.data(), q.data(), modelSize);
        MatrixProducts::multiplyTransposedB (q.data(), h, denW.data(), m, k, frames);
        VectorOps::floorAt (denW.data(), basisSize, eps);

        VectorOps::divide (numW.data(), denW.data(), ratio.data(), basisSize);
        VectorOps::multiply (w, ratio.data(), w, basisSize);

        // The normalisation below leaves the product unchanged, up to rounding, for columns that
        // sum to at least eps, so this X serves as the next iteration's model.
        MatrixProducts::multiply (w, h, x.data(), m, frames, k);

        for (int j = 0; j < k; ++j)
        {
            auto* column = w + (size_t) j * (size_t) m;
            const auto columnSum = (float) VectorOps::sum (column, (size_t) m);

            for (std::int64_t frame = 0; frame < f; ++frame)
                h[frame * k + j] *= columnSum;

            VectorOps::divideByConstant (column, floorAt (columnSum, eps), (size_t) m);
        }

        if (exitRequested())
            return false;
    }

    return true;
}
