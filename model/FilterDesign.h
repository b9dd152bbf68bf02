// Design rules behind the model's constant tables, evaluated at load time.

#pragma once

namespace FilterDesign
{
// Modified Bessel function of the first kind, order 0 (power series).
double besselI0 (double x);

// sin(pi x) / (pi x), with sinc(0) = 1.
double sinc (double x);

// Tap n of an N-point Kaiser window with shape beta.
double kaiser (int N, double beta, int n);
} // namespace FilterDesign
