/*
 * Maps each analysis data kind to the generator that fills it, passing the rate's sample rate,
 * template length or transform size as each one needs. The three tom kinds differ only in the Tom
 * passed, and the window depends on the transform size alone.
 */
#pragma once

#include "engine/analysis/AnalysisDataFiles.h"
#include "tools/AnalysisDataMaths.h"

/** The floats of one analysis data file, as the generator writes them. */
inline std::vector<float> makeAnalysisDataContents (const AnalysisDataRate& rate, AnalysisDataKind kind)
{
    using namespace AnalysisDataMaths;

    switch (kind)
    {
        case AnalysisDataKind::highTomTemplate:     return makeTomTemplate (Tom::high, rate.sampleRate, rate.templateLength);
        case AnalysisDataKind::lowTomTemplate:      return makeTomTemplate (Tom::low, rate.sampleRate, rate.templateLength);
        case AnalysisDataKind::floorTomTemplate:    return makeTomTemplate (Tom::floor, rate.sampleRate, rate.templateLength);
        case AnalysisDataKind::window:              return makeSineWindow (rate.transformSize);
        case AnalysisDataKind::interpolationVector: return makeInterpolationVector (rate.sampleRate, rate.transformSize);
        /* The filter bank breaks out to the return below, so any value no case matches also gets
           the filter bank and the function always returns. */
        case AnalysisDataKind::melFilterBank:       break;
    }

    return makeMelFilterBank (rate.sampleRate, rate.transformSize);
}
