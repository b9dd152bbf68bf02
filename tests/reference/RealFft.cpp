/*
 * Computes real 16384-point forward and inverse transforms through one 8192-point complex radix-2
 * transform of packed sample pairs. The forward path stores each pair x[2i] + i x[2i+1] at its
 * bit-reversed slot of the spectrum buffer, runs the butterflies, then unpacks the half-length
 * result into all 16384 bins with MWDSPCG_FFT_DblLen_Z. The inverse path packs bins 0 .. 8192
 * straight into bit-reversed slots of the time buffer, runs the butterflies with conjugate
 * twiddles and scales. Bit-reversed positions come from stepping counters, not a table.
 */
#include "RealFft.h"

namespace reference
{

// ForwardRealFft reads and writes the spectrum buffer as interleaved re, im doubles, which relies
// on this layout.
static_assert (sizeof (creal_T) == 2 * sizeof (double), "creal_T must be two packed doubles");

namespace
{
    constexpr int topBit = realFftHalfLength / 2; // 4096: the highest of the 13 index bits
    constexpr int sineOffset = realFftLength / 4; // cosTab[k + 4096] = -sin(2 pi k / 16384)

    // The next index in 13-bit reversed order: flip bits from the top down until
    // one turns from 0 to 1.
    int reversedIncrement (int j)
    {
        // Example: 0 gives 4096, 4096 gives 2048, 2048 gives 6144; 8191 clears every bit and wraps
        // to 0.
        int bit = topBit;
        while (bit != 0 && (j & bit) != 0)
        {
            j ^= bit;
            bit >>= 1;
        }
        return j | bit;
    }

    // The previous index in 13-bit reversed order (0 wraps to 8191).
    int reversedDecrement (int j)
    {
        // 0 sets all 13 bits and returns 8191; 4096 only clears its top bit and returns 0.
        int bit = topBit;
        while (bit != 0 && (j & bit) == 0)
        {
            j |= bit;
            bit >>= 1;
        }
        return j ^ bit;
    }

    // The radix-2 stages of an 8192-point complex transform over a bit-reversed
    // array z (re, im interleaved). The forward transform twiddles by e^(-i theta),
    // the inverse by e^(+i theta).
    template <bool inverse>
    void butterflyStages (double* z, const double* cosTab)
    {
        // First stage, span 1: adjacent pairs with twiddle 1, so no multiplication.
        for (int m = 0; m < realFftHalfLength; m += 2)
        {
            double* a = z + 2 * m;
            double* b = a + 2;
            const double ar = a[0], ai = a[1], br = b[0], bi = b[1];
            a[0] = ar + br;
            a[1] = ai + bi;
            b[0] = ar - br;
            b[1] = ai - bi;
        }

        // Index j * (8192 / span) gives the angle pi j / span; plus the sine offset it stays below
        // 12288, inside the table. Each span does j = 0 (twiddle 1) without multiplying.
        for (int span = 2; span <= topBit; span *= 2)
        {
            const int twiddleStep = realFftHalfLength / span;
            const int groupStride = 2 * span;

            for (int g = 0; g < realFftHalfLength; g += groupStride)
            {
                double* a = z + 2 * g;
                double* b = z + 2 * (g + span);
                const double ar = a[0], ai = a[1], br = b[0], bi = b[1];
                b[0] = ar - br;
                b[1] = ai - bi;
                a[0] = ar + br;
                a[1] = ai + bi;
            }

            for (int j = 1; j < span; ++j)
            {
                const double c = cosTab[j * twiddleStep];
                // With q = -sin, the forward twiddle is c + i q; negating q conjugates it for the
                // inverse.
                const double q = inverse ? -cosTab[j * twiddleStep + sineOffset] : cosTab[j * twiddleStep + sineOffset];

                for (int g = 0; g < realFftHalfLength; g += groupStride)
                {
                    double* a = z + 2 * (g + j);
                    double* b = z + 2 * (g + j + span);
                    const double ur = b[0] * c - b[1] * q;
                    const double ui = b[0] * q + b[1] * c;
                    const double ar = a[0], ai = a[1];
                    b[0] = ar - ur;
                    b[1] = ai - ui;
                    a[0] = ar + ur;
                    a[1] = ai + ui;
                }
            }
        }
    }
} // namespace

void ForwardRealFft (const double* samples, creal_T* spectrum, const double* cosTab)
{
    // spectrum must hold 16384 bins: the butterflies fill the first 8192, the unpacking all of
    // them.
    double* z = reinterpret_cast<double*> (spectrum);

    // j tracks the bit reversal of i, so the butterflies find each pair where they expect it.
    int j = 0;
    for (int i = 0; i < realFftHalfLength; ++i)
    {
        z[2 * j] = samples[2 * i];
        z[2 * j + 1] = samples[2 * i + 1];
        j = reversedIncrement (j);
    }

    butterflyStages<false> (z, cosTab);
    MWDSPCG_FFT_DblLen_Z (spectrum, 1, realFftLength, cosTab, 1);
}

void MWDSPCG_FFT_DblLen_Z (creal_T* y, int nChans, int nRows, const double* twiddleTable, int twiddleStep)
{
    const int half = nRows / 2;
    const int quarter = nRows / 4;

    for (int ch = 0; ch < nChans; ++ch)
    {
        creal_T* z = y + ch * nRows;

        // At bin 4096 the full spectrum is conj(Z[4096]) and bin 12288 is Z[4096], so Z[4096] is
        // copied out before its imaginary part flips.
        z[half + quarter] = z[quarter];
        z[quarter].im = -z[quarter].im;

        // Z[0] holds the even-sample sum as real and the odd-sample sum as imaginary part; it is
        // read before bin 0 is overwritten.
        const double r0 = z[0].re, i0 = z[0].im;
        z[half] = { r0 - i0, 0.0 };
        z[0] = { r0 + i0, 0.0 };

        // Bins k and half - k are read together before either is written, so k stops below
        // quarter; bins half + k and nRows - k, beyond the packed data, get the conjugates.
        for (int k = 1; k < quarter; ++k)
        {
            const creal_T a = z[k];
            const creal_T b = z[half - k];
            const double er = 0.5 * (a.re + b.re);
            const double ei = 0.5 * (a.im - b.im);
            const double orr = 0.5 * (a.im + b.im);
            const double oi = 0.5 * (b.re - a.re);
            const double c = twiddleTable[k * twiddleStep];
            // The quarter-period shift turns the cosine into sin(2 pi k / nRows) for twiddleStep
            // 1; (tr, ti) is the odd part times e^(-i 2 pi k / nRows).
            const double s = twiddleTable[(quarter - k) * twiddleStep];
            const double tr = c * orr + s * oi;
            const double ti = c * oi - s * orr;

            const double sumIm = ei + ti;
            const double diffIm = ei - ti;
            z[k] = { er + tr, sumIm };
            z[nRows - k] = { er + tr, -sumIm };
            z[half + k] = { er - tr, diffIm };
            z[half - k] = { er - tr, -diffIm };
        }
    }
}

void InverseRealFft (const creal_T* spectrum, double* time, const double* cosTab)
{
    const creal_T* y = spectrum;
    double* z = time;

    z[0] = y[0].re + y[realFftHalfLength].re;
    z[1] = y[0].re - y[realFftHalfLength].re;
    z[2] = 2.0 * y[topBit].re; // position rev(4096) = 1
    z[3] = -2.0 * y[topBit].im;

    // up steps through rev(k), down through rev(8192 - k): its first decrement from 0 gives 8191,
    // so each packed bin is written already bit-reversed.
    int up = 0;
    int down = 0;
    for (int k = 1; k < topBit; ++k)
    {
        up = reversedIncrement (up);
        down = reversedDecrement (down);

        const creal_T a = y[k];
        const creal_T b = y[realFftHalfLength - k];
        const double c = cosTab[k];
        const double s = cosTab[sineOffset - k];
        const double diffRe = a.re - b.re;
        const double sumIm = a.im + b.im;
        const double t = diffRe * s + sumIm * c;
        const double u = c * diffRe - sumIm * s;
        const double sumRe = a.re + b.re;
        const double diffIm = a.im - b.im;

        z[2 * up] = sumRe - t;
        z[2 * up + 1] = u + diffIm;
        z[2 * down] = sumRe + t;
        z[2 * down + 1] = u - diffIm;
    }

    // Afterwards the interleaved re, im entries are x[2n], x[2n + 1]: the samples in order.
    butterflyStages<true> (z, cosTab);

    // The packed bins are twice the half-length spectrum and the unscaled 8192-point inverse
    // multiplies by 8192, so one scale by 1/16384 remains.
    for (int n = 0; n < realFftLength; ++n)
        z[n] *= 6.103515625e-05; // exactly 1 / 16384
}
} // namespace reference
