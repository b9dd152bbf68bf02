#include "ShortTimeTransform.h"

#include "HalfbandFilters.h"
#include "SpectralSteering.h"
#include "codegen_template_data.h"

#include <algorithm>

namespace
{
constexpr int preDecimRowOfPath[pathCount] = { 0, 1, 2, 4, 5 }; // preDecim rows are Lf, Rf, C, LFE, Ls, Rs
constexpr int lfeRow = 3;

int advancedRing (int ring) { return ring < historyLength - upFrameSize ? ring + upFrameSize : ring - (historyLength - upFrameSize); }
} // namespace

void analyseHighBands (DW& dw, const FftPlans& plans)
{
    const int ring = dw.analysisIndex[0];
    const double* window = rtConstB.window;
    double* frame = dw.synth.time;
    const int older = historyLength - ring; // samples from the ring position to the ring's end

    for (int c = 0; c < 2; ++c)
    {
        double* buffer = dw.analysisBuffer[c];
        const double* fresh = dw.upHigh[c];

        // The last 16384 samples, oldest first, times the window.
        for (int n = 0; n < older; ++n)
            frame[n] = window[n] * buffer[ring + n];
        for (int n = older; n < historyLength; ++n)
            frame[n] = window[n] * buffer[n - older];
        for (int n = historyLength; n < transformLength; ++n)
            frame[n] = window[n] * fresh[n - historyLength];

        std::copy (fresh, fresh + upFrameSize, buffer + ring);

        creal_T* spectrum = c == 0 ? dw.specL : dw.specR;
        fftw_execute_dft_r2c (plans.forward, frame, asFftw (spectrum));
        spectrum[0].im = 0.0; // bins 0 and 8192 of a real frame are real
        spectrum[transformBins - 1].im = 0.0;
    }

    dw.analysisIndex[0] = dw.analysisIndex[1] = advancedRing (ring);
}

void synthesisePath (DW& dw, const InstP& instP, int path, int ring, const FftPlans& plans)
{
    const double* x = dw.synth.time;
    fftw_execute_dft_c2r (plans.inverse, asFftw (dw.pathSpec), dw.synth.time);

    double* tail = dw.olaTail[path]; // tail[i] at (ring + i) mod 14336
    double* out = dw.preDecim[preDecimRowOfPath[path]];
    const double windowSum = rtConstB.windowSums[path];

    // The hop: the frame's first block plus the oldest block of the tail.
    for (int i = 0; i < upFrameSize; ++i)
        out[i] = ((x[i] + tail[ring + i]) * 2048.0) / windowSum;

    if (path == Path::Lf || path == Path::Rf)
    {
        const double gain = path == Path::Lf ? instP.frontLeftGain : instP.frontRightGain;
        for (int i = 0; i < upFrameSize; ++i)
            out[i] = out[i] * gain;
    }

    // The new tail is the rest of the sum. Sample i of the frame lands where
    // tail[i] was, so the newest block takes the hop's place in the ring.
    std::copy (x + historyLength, x + transformLength, tail + ring);
    const int wrap = historyLength - ring; // frame sample that lands at the ring's start
    for (int i = upFrameSize; i < wrap; ++i)
        tail[ring + i] += x[i];
    for (int i = std::max (wrap, upFrameSize); i < historyLength; ++i)
        tail[ring + i - historyLength] += x[i];
}

void placeLfeBlock (DW& dw, const InstP& instP, int ring)
{
    for (int i = 0; i < upFrameSize; ++i)
        dw.preDecim[lfeRow][i] = instP.lfeGain * dw.lfeDelay[ring + i];
}

void appendLfeBlock (DW& dw, int ring)
{
    double* sum = dw.work[0];
    for (int n = 0; n < modelFrameSize; ++n)
        sum[n] = dw.lowBand[0][n] + dw.lowBand[1][n];

    interpolateHalfband (sum, dw.lfeInterpState[0], dw.lfeDelay + ring, dw.work[1]);
}
