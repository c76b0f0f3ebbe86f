#pragma once

#include <cmath>
#include <vector>

/**
    Stand-ins for the analysis data files, made by formula: the sine window
    and a plain triangular mel filter bank. Used by the tests and the bench.
*/
namespace AnalysisFixtures
{
    /** sin (pi (n + 1/2) / N): its squares add up to 2 over four frames at hop N / 4. */
    inline std::vector<float> makeSineWindow (int size)
    {
        std::vector<float> window ((size_t) size);

        for (int n = 0; n < size; ++n)
            window[(size_t) n] = (float) std::sin (M_PI * (n + 0.5) / size);

        return window;
    }

    /** numBands triangular filters spaced evenly on the mel scale from 0 Hz to
        half the rate; column-major numBands x (transformSize / 2 + 1), the
        weight of bin b in band m at b x numBands + m. */
    inline std::vector<float> makeMelBank (double sampleRate, int transformSize, int numBands = 80)
    {
        const int numBins = transformSize / 2 + 1;
        const auto toMel = [] (double hz) { return 2595.0 * std::log10 (1.0 + hz / 700.0); };
        const auto toHz = [] (double mel) { return 700.0 * (std::pow (10.0, mel / 2595.0) - 1.0); };

        std::vector<double> edges ((size_t) numBands + 2);
        for (size_t i = 0; i < edges.size(); ++i)
            edges[i] = toHz (toMel (sampleRate / 2) * (double) i / (double) (numBands + 1));

        std::vector<float> bank ((size_t) numBands * (size_t) numBins, 0.0f);

        for (int b = 0; b < numBins; ++b)
        {
            const double hz = b * sampleRate / transformSize;

            for (int m = 0; m < numBands; ++m)
            {
                const auto lo = edges[(size_t) m], mid = edges[(size_t) m + 1], hi = edges[(size_t) m + 2];
                double weight = 0.0;

                if (hz > lo && hz <= mid)
                    weight = (hz - lo) / (mid - lo);
                else if (hz > mid && hz < hi)
                    weight = (hi - hz) / (hi - mid);

                bank[(size_t) b * (size_t) numBands + (size_t) m] = (float) weight;
            }
        }

        return bank;
    }
}
