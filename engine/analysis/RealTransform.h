#pragma once

#include <cstddef>
#include <memory>

/**
    Real discrete Fourier transforms of one power-of-two size, in both
    directions, on FFTW's single-precision plans.

    Spectra are the size / 2 + 1 complex values of the frequencies 0 to size / 2,
    real and imaginary parts interleaved. Neither direction scales:
    forward gives X[k] = sum x[n] e^(-2 pi i k n / N), inverse gives
    x[n] = sum over the full Hermitian spectrum of X[k] e^(2 pi i k n / N)
    (the imaginary parts of bins 0 and N / 2 are ignored).

    Plans are made once per size for the whole process and never freed; their
    creation is serialised behind one lock because FFTW's planner is not
    thread-safe. Objects are cheap handles on those plans. Execution is
    thread-safe as long as each thread passes its own Scratch.
*/
class RealTransform
{
public:
    /** size must be a power of two, at least 4. */
    explicit RealTransform (int size);

    int getSize() const noexcept      { return size; }
    int getNumBins() const noexcept   { return size / 2 + 1; }

    /** Aligned work memory for one thread's calls. */
    class Scratch
    {
    public:
        explicit Scratch (const RealTransform& transform);
        ~Scratch();

        Scratch (const Scratch&) = delete;
        Scratch& operator= (const Scratch&) = delete;

    private:
        friend class RealTransform;
        float* real = nullptr;      // size floats
        float* complex = nullptr;   // size + 2 floats
    };

    /** size samples in, getNumBins() complex values (2 x getNumBins() floats) out. */
    void forward (const float* input, float* spectrum, Scratch& scratch) const noexcept;

    /** getNumBins() complex values in, size samples out, multiplied by scale. */
    void inverse (const float* spectrum, float* output, float scale, Scratch& scratch) const noexcept;

    /** The FFTW plans of one size, shared by every object of that size. */
    struct Plans;

private:
    int size;
    const Plans* plans;
};
