#include "CrossoverFilter.h"

#include "codegen_template_data.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int crossoverOrder = 500; // 501 taps
constexpr int crossoverDelay = 250;

// True when every sample is finite: x - x is 0 for finite x and NaN otherwise.
bool allFinite (const double* x, int count)
{
    double probe[4] = {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int j = 0; j < 4; ++j)
            probe[j] += x[i + j] - x[i + j];
    for (; i < count; ++i)
        probe[0] += x[i] - x[i];
    return (probe[0] + probe[1]) + (probe[2] + probe[3]) == 0.0;
}

// Low band by overlap-save: the 500 history samples and the 1024 new ones,
// zero-padded to 2048, times the filter's response; outputs 500 .. 1523 of
// the circular result are free of wrap-around.
void lowBandByTransform (const double* history, const DW& dw, int channel, double* buffer, creal_T* bins, double* result, const FftPlans& plans)
{
    std::copy (history, history + crossoverOrder, buffer);
    std::copy (dw.inFrame[channel], dw.inFrame[channel] + modelFrameSize, buffer + crossoverOrder);
    std::fill (buffer + crossoverOrder + modelFrameSize, buffer + crossoverTransformLength, 0.0);

    fftw_execute_dft_r2c (plans.crossoverForward, buffer, asFftw (bins));

    const creal_T* response = plans.crossoverResponse;
    for (int k = 0; k < crossoverBins; ++k)
    {
        const double re = bins[k].re * response[k].re - bins[k].im * response[k].im;
        const double im = bins[k].re * response[k].im + bins[k].im * response[k].re;
        bins[k].re = re;
        bins[k].im = im;
    }

    fftw_execute_dft_c2r (plans.crossoverInverse, asFftw (bins), result);
}

// Low band by direct sums over the same 1524 samples: output n sums taps
// k = 0 .. 500 against sample n + 500 - k.
void lowBandByDirectSums (const double* history, const DW& dw, int channel, double* buffer, double* lowBand)
{
    std::copy (history, history + crossoverOrder, buffer);
    std::copy (dw.inFrame[channel], dw.inFrame[channel] + modelFrameSize, buffer + crossoverOrder);

    const double* h = rtConstP.crossoverTaps;
    std::fill (lowBand, lowBand + modelFrameSize, 0.0);
    for (int k = 0; k <= crossoverOrder; ++k)
        for (int n = 0; n < modelFrameSize; ++n)
            lowBand[n] += h[k] * buffer[n + crossoverOrder - k];
}
} // namespace

void splitBands (DW& dw, const FftPlans& plans)
{
    double* buffer = dw.work[0];
    double* result = dw.work[1];

    for (int c = 0; c < 2; ++c)
    {
        double* history = dw.crossoverState[c];

        if (allFinite (dw.inFrame[c], modelFrameSize) && allFinite (history, crossoverOrder))
        {
            lowBandByTransform (history, dw, c, buffer, dw.pathSpec, result, plans);
            std::copy (result + crossoverOrder, result + crossoverOrder + modelFrameSize, dw.lowBand[c]);
        }
        else
        {
            lowBandByDirectSums (history, dw, c, buffer, dw.lowBand[c]);
        }

        std::copy (dw.inFrame[c] + modelFrameSize - crossoverOrder, dw.inFrame[c] + modelFrameSize, history);

        // The taps are symmetric about 250, so the input delayed by 250
        // samples minus the low band is the exact complement: the high band.
        const double* delayed = dw.delayState[c];
        double* high = dw.highBand[c];
        const double* low = dw.lowBand[c];
        for (int n = 0; n < crossoverDelay; ++n)
            high[n] = delayed[n] - low[n];
        for (int n = crossoverDelay; n < modelFrameSize; ++n)
            high[n] = dw.inFrame[c][n - crossoverDelay] - low[n];
    }
}
