/*
 * Each product is a single cblas_sgemm with alpha 1 and beta 0, so C is overwritten. Only multiply
 * takes leading dimensions; the transposed forms derive them from the stored shapes.
 */
#include "engine/analysis/MatrixProducts.h"

#include <cblas.h>

namespace MatrixProducts
{

void multiply (const float* a, const float* b, float* c, int rows, int cols, int inner,
               int lda, int ldb, int ldc) noexcept
{
    // A leading dimension of 0 or less means the stored row count: rows for A and C, inner for B.
    cblas_sgemm (CblasColMajor, CblasNoTrans, CblasNoTrans, rows, cols, inner, 1.0f,
                 a, lda > 0 ? lda : rows, b, ldb > 0 ? ldb : inner, 0.0f, c, ldc > 0 ? ldc : rows);
}

void multiplyTransposedA (const float* a, const float* b, float* c, int rows, int cols, int inner) noexcept
{
    cblas_sgemm (CblasColMajor, CblasTrans, CblasNoTrans, rows, cols, inner, 1.0f,
                 a, inner, b, inner, 0.0f, c, rows);
}

void multiplyTransposedB (const float* a, const float* b, float* c, int rows, int cols, int inner) noexcept
{
    cblas_sgemm (CblasColMajor, CblasNoTrans, CblasTrans, rows, cols, inner, 1.0f,
                 a, rows, b, cols, 0.0f, c, rows);
}

}
