// Real 16384-point transforms of the model, computed as complex 8192-point
// radix-2 transforms of packed sample pairs. Every twiddle comes from the
// model's cosine table (cos(2 pi k / 16384), k = 0 .. 12287), so nothing here
// calls a trigonometric function. The operation order is fixed: results are
// reproducible to the bit.

#pragma once

#include "ReferenceModel.h"

namespace reference
{

constexpr int realFftLength = 16384;
constexpr int realFftHalfLength = 8192;

// Unscaled spectrum X[k] = sum v[n] e^(-2 pi i k n / 16384) of 16384 real
// samples, for all 16384 bins (the upper half holds the exact conjugates).
void ForwardRealFft (const double* samples, creal_T* spectrum, const double* cosTab);

// Time frame x[n] = (1/16384) sum Y[k] e^(+2 pi i k n / 16384), with Y extended
// from bins 0 .. 8192 by conjugate symmetry. Reads only bins 0 .. 8192 and
// ignores the imaginary parts of bins 0 and 8192. `time` (16384 doubles) also
// serves as the complex work array.
void InverseRealFft (const creal_T* spectrum, double* time, const double* cosTab);

// Turns, in place, the half-length transform of packed pairs held in
// y[0 .. nRows/2 - 1] into the full spectrum of nRows real samples, for each
// of nChans consecutive channels. Sines and cosines are read from
// twiddleTable at a stride of twiddleStep (1 for the 16384-point cosine table).
void MWDSPCG_FFT_DblLen_Z (creal_T* y, int nChans, int nRows, const double* twiddleTable, int twiddleStep);
} // namespace reference
