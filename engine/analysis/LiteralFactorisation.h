#pragma once

#include "engine/analysis/Factorisation.h"

/**
    The factorisation written step by step as matrix products and whole-matrix
    element-wise passes, storing the model X = W H and the quotient Q (each M x
    F) as it goes; single-threaded apart from the BLAS's own threads.

    It is the reference that the chunked kernel of Factorisation is checked
    and timed against; the analysis itself uses Factorisation. Same arguments
    and result as Factorisation::factorise (it reports no progress).
*/
bool factoriseLiterally (const float* spectrogram, float* basis, float* activations,
                         int numRows, std::int64_t numFrames, int numComponents,
                         const Factorisation::Settings& settings,
                         const JobControl& control = {});
