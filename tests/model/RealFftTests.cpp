// Bit-exact expectations of the literal radix-2 transforms: they run against
// the reference model (the production model uses FFTW instead).

#include "codegen_template_data.h"
#include "reference/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace reference;

namespace
{
// Uniform values in [-1, 1) filling one transform frame; each test's own seed keeps its input
// fixed from run to run.
std::vector<double> randomFrame (unsigned seed)
{
    std::mt19937_64 rng (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> frame (realFftLength);
    for (double& x : frame)
        x = dist (rng);
    return frame;
}

std::vector<creal_T> forward (const std::vector<double>& frame)
{
    std::vector<creal_T> spectrum (realFftLength);
    // The forward transform fills all realFftLength complex bins, the upper half included, which
    // UpperHalfHoldsExactConjugates relies on.
    ForwardRealFft (frame.data(), spectrum.data(), rtConstP.cosTab);
    return spectrum;
}

std::vector<double> inverse (const std::vector<creal_T>& spectrum)
{
    std::vector<double> time (realFftLength);
    // Only the real parts of the two edge bins and the bins up to the half are read, as
    // InverseIgnoresImaginaryEdgeBinsAndUpperHalf shows.
    InverseRealFft (spectrum.data(), time.data(), rtConstP.cosTab);
    return time;
}
} // namespace

TEST (RealFft, ForwardMatchesDirectDft)
{
    const auto frame = randomFrame (1);
    const auto spectrum = forward (frame);

    // Exact twiddles indexed by k n mod N, sums in long double.
    const long double pi = 3.141592653589793238462643383279502884L;
    // One table entry per angle 2 pi m / N, so every product below uses an angle reduced exactly
    // by the integer index rather than a large, rounded 2 pi k n / N.
    std::vector<long double> cosine (realFftLength), sine (realFftLength);
    for (int m = 0; m < realFftLength; ++m)
    {
        cosine[m] = std::cos (2.0L * pi * m / realFftLength);
        sine[m] = std::sin (2.0L * pi * m / realFftLength);
    }

    // The edge bins and the quarter points with their neighbours, where index wrap and symmetry
    // errors would show, plus a spread of every 97th bin.
    std::vector<int> bins = { 0, 1, 2, 4095, 4096, 4097, 8191, 8192, 8193, 12287, 12288, 12289, 16383 };
    for (int k = 5; k < realFftLength; k += 97)
        bins.push_back (k);

    double largestError = 0.0, largestMagnitude = 0.0;
    for (int k : bins)
    {
        long double re = 0.0L, im = 0.0L;
        for (int n = 0; n < realFftLength; ++n)
        {
            // Reducing k n modulo N picks the same angle as k n but from the table, keeping each
            // term as exact as long double allows.
            const int m = static_cast<int> ((static_cast<long> (k) * n) % realFftLength);
            re += frame[n] * cosine[m];
            im -= frame[n] * sine[m];
        }
        largestError = std::max (largestError, static_cast<double> (std::hypot (spectrum[k].re - re, spectrum[k].im - im)));
        largestMagnitude = std::max (largestMagnitude, static_cast<double> (std::hypot (re, im)));
    }
    // The bound is relative to the largest bin, so small bins are held only to the same absolute
    // error.
    EXPECT_LT (largestError, 1e-9 * largestMagnitude);
}

TEST (RealFft, UpperHalfHoldsExactConjugates)
{
    const auto spectrum = forward (randomFrame (2));

    // For a real frame the DC and half-length bins are purely real, and here they must be exactly
    // zero, not merely small.
    EXPECT_EQ (spectrum[0].im, 0.0);
    EXPECT_EQ (spectrum[realFftHalfLength].im, 0.0);
    for (int k = 1; k < realFftLength; ++k)
    {
        // Exact equality: each upper bin must be the mirrored conjugate to the bit; k =
        // realFftHalfLength compares the bin with itself.
        ASSERT_EQ (spectrum[realFftLength - k].re, spectrum[k].re) << "bin " << k;
        ASSERT_EQ (spectrum[realFftLength - k].im, -spectrum[k].im) << "bin " << k;
    }
}

TEST (RealFft, InverseOfForwardReturnsTheFrame)
{
    const auto frame = randomFrame (3);
    const auto time = inverse (forward (frame));

    double largestError = 0.0;
    for (int n = 0; n < realFftLength; ++n)
        largestError = std::max (largestError, std::fabs (time[n] - frame[n]));
    EXPECT_LT (largestError, 1e-13);
}

TEST (RealFft, InverseIgnoresImaginaryEdgeBinsAndUpperHalf)
{
    const auto spectrum = forward (randomFrame (4));
    auto altered = spectrum;
    // Values the inverse must never read, with NaN among them, so that any read would change the
    // output bits.
    altered[0].im = 123.0;
    altered[realFftHalfLength].im = -7.5;
    for (int k = realFftHalfLength + 1; k < realFftLength; ++k)
        altered[k] = { std::numeric_limits<double>::quiet_NaN(), 1e300 };

    const auto expected = inverse (spectrum);
    const auto actual = inverse (altered);
    // memcmp demands identical bits, so any NaN or any rounding difference in any sample fails.
    EXPECT_EQ (std::memcmp (expected.data(), actual.data(), sizeof (double) * realFftLength), 0);
}
