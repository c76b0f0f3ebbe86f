#pragma once

/**
    Single-precision matrix products on the BLAS, column-major (the first
    dimension runs fastest), factor 1 and no accumulation into the result.

    rows x cols is the shape of the result C, inner the length of the sums.
    The leading dimensions default to the row counts of the matrices as they
    are stored. The BLAS may use worker threads of its own.
*/
namespace MatrixProducts
{
    /** C = A B; A is rows x inner, B is inner x cols. */
    void multiply (const float* a, const float* b, float* c, int rows, int cols, int inner,
                   int lda = 0, int ldb = 0, int ldc = 0) noexcept;

    /** C = A^T B; A is stored inner x rows, B inner x cols. */
    void multiplyTransposedA (const float* a, const float* b, float* c, int rows, int cols, int inner) noexcept;

    /** C = A B^T; A is rows x inner, B is stored cols x inner. */
    void multiplyTransposedB (const float* a, const float* b, float* c, int rows, int cols, int inner) noexcept;
}
