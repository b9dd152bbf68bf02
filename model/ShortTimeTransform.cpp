#include "ShortTimeTransform.h"

#include "HalfbandFilters.h"
#include "SpectralSteering.h"
#include "VectorDispatch.h"
#include "codegen_template_data.h"

#include <algorithm>

namespace
{
constexpr int preDecimRowOfPath[pathCount] = { 0, 1, 2, 4, 5 }; // preDecim rows are Lf, Rf, C, LFE, Ls, Rs
constexpr int lfeRow = 3;

int advancedRing (int ring) { return ring < historyLength - upFrameSize ? ring + upFrameSize : ring - (historyLength - upFrameSize); }

// The last 16384 samples, oldest first, times the window; then the new block
// takes the place of the oldest in the ring.
LUMENO_VECTOR_BODY void frameBody (double* __restrict buffer, const double* __restrict fresh, int ring, double* __restrict frame)
{
    const double* window = rtConstB.window;
    const int older = historyLength - ring; // samples from the ring position to the ring's end

    for (int n = 0; n < older; ++n)
        frame[n] = window[n] * buffer[ring + n];
    for (int n = older; n < historyLength; ++n)
        frame[n] = window[n] * buffer[n - older];
    for (int n = historyLength; n < transformLength; ++n)
        frame[n] = window[n] * fresh[n - historyLength];

    for (int n = 0; n < upFrameSize; ++n)
        buffer[ring + n] = fresh[n];
}

LUMENO_VECTOR_FORMS (frame, (double* buffer, const double* fresh, int ring, double* frame), (buffer, fresh, ring, frame))

// The hop of the frame x on the tail (tail[i] at (ring + i) mod 14336), times
// hop / window sum and the gain, into `out`; then the rest of the sum becomes
// the new tail. Sample i of the frame lands where tail[i] was, so the newest
// block takes the hop's place in the ring.
LUMENO_VECTOR_BODY void overlapAddBody (const double* __restrict x, double* __restrict tail, int ring, double windowSum, double gain, bool applyGain, double* __restrict out)
{
    for (int i = 0; i < upFrameSize; ++i)
        out[i] = ((x[i] + tail[ring + i]) * 2048.0) / windowSum;

    if (applyGain)
        for (int i = 0; i < upFrameSize; ++i)
            out[i] = out[i] * gain;

    for (int i = 0; i < upFrameSize; ++i)
        tail[ring + i] = x[historyLength + i];

    const int wrap = historyLength - ring; // frame sample that lands at the ring's start
    for (int i = upFrameSize; i < wrap; ++i)
        tail[ring + i] += x[i];
    for (int i = wrap > upFrameSize ? wrap : upFrameSize; i < historyLength; ++i)
        tail[ring + i - historyLength] += x[i];
}

LUMENO_VECTOR_FORMS (overlapAdd,
                     (const double* x, double* tail, int ring, double windowSum, double gain, bool applyGain, double* out),
                     (x, tail, ring, windowSum, gain, applyGain, out))
} // namespace

void analyseHighBands (DW& dw, const FftPlans& plans)
{
    const int ring = dw.analysisIndex[0];
    double* frame = dw.synth.time;

    for (int c = 0; c < 2; ++c)
    {
        LUMENO_DISPATCH (frame, dw.analysisBuffer[c], dw.upHigh[c], ring, frame);

        creal_T* spectrum = c == 0 ? dw.specL : dw.specR;
        fftw_execute_dft_r2c (plans.forward, frame, asFftw (spectrum));
        spectrum[0].im = 0.0; // bins 0 and 8192 of a real frame are real
        spectrum[transformBins - 1].im = 0.0;
    }

    dw.analysisIndex[0] = dw.analysisIndex[1] = advancedRing (ring);
}

void synthesisePath (DW& dw, const InstP& instP, int path, int ring, const FftPlans& plans)
{
    fftw_execute_dft_c2r (plans.inverse, asFftw (dw.pathSpec), dw.synth.time);

    const bool front = path == Path::Lf || path == Path::Rf;
    const double gain = path == Path::Lf ? instP.frontLeftGain : instP.frontRightGain;
    LUMENO_DISPATCH (overlapAdd, dw.synth.time, dw.olaTail[path], ring, rtConstB.windowSums[path], gain, front, dw.preDecim[preDecimRowOfPath[path]]);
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
