#include "RateConversion.h"

#include "codegen_template_data.h"

#include <cstring>

namespace reference
{

namespace
{
    constexpr int frameSize = 1024;
    constexpr int upFrameSize = 2 * frameSize;
    constexpr int crossoverOrder = 500;
    constexpr int crossoverDelay = 250;
    constexpr int halfbandHistory = 23;
    constexpr int decimGroup = 23;
    constexpr int lfeDelayLength = 14336;

    // Rows of the step's work memory that carry the upsampled low bands from
    // LfeInterpolator to the delay-line advance at the end of the step.
    constexpr int lfeUpLeftRow = 0;
    constexpr int lfeUpRightRow = 1;

    // One output of a direct-form FIR of the given order over a block whose
    // preceding samples are in history, newest first; products are added in
    // increasing tap order, starting from 0.0.
    double firOutput (const double* taps, int order, const double* in, const double* history, int n)
    {
        double acc = 0.0;
        const int lastInBlock = n < order ? n : order;

        for (int k = 0; k <= lastInBlock; ++k)
            acc += taps[k] * in[n - k];

        for (int k = n + 1; k <= order; ++k)
            acc += taps[k] * history[k - n - 1];

        return acc;
    }

    // The newest `count` samples of a block, newest first, for the next block.
    void keepHistory (const double* in, double* history, int count)
    {
        for (int j = 0; j < count; ++j)
            history[j] = in[frameSize - 1 - j];
    }
} // namespace

void CrossoverLowpass (DW& dw)
{
    for (int c = 0; c < 2; ++c)
    {
        for (int n = 0; n < frameSize; ++n)
            dw.lowBand[c][n] = firOutput (rtConstP.crossoverTaps, crossoverOrder, dw.inFrame[c], dw.crossoverState[c], n);

        keepHistory (dw.inFrame[c], dw.crossoverState[c], crossoverOrder);
    }

    // The taps are symmetric about 250, so the input delayed by 250 samples
    // minus the low band is the exact complement: the high band.
    for (int c = 0; c < 2; ++c)
    {
        std::memcpy (dw.highBand[c], dw.delayState[c], sizeof (dw.delayState[c]));
        std::memcpy (dw.highBand[c] + crossoverDelay, dw.inFrame[c], sizeof (double) * (frameSize - crossoverDelay));

        for (int n = 0; n < frameSize; ++n)
            dw.highBand[c][n] = dw.highBand[c][n] - dw.lowBand[c][n];
    }
}

void HalfbandInterpolator (const double* in, double* history, double* out)
{
    for (int n = 0; n < frameSize; ++n)
        out[2 * n] = firOutput (rtConstP.interpPhase0, halfbandHistory, in, history, n);

    for (int n = 0; n < frameSize; ++n)
        out[2 * n + 1] = firOutput (rtConstP.interpPhase1, halfbandHistory, in, history, n);

    keepHistory (in, history, halfbandHistory);
}

void placeLfeBlock (DW& dw, const InstP& instP)
{
    for (int i = 0; i < upFrameSize; ++i)
        dw.preDecim[3][i] = instP.lfeGain * dw.lfeDelay[i];
}

void HalfbandDecimator (DW& dw)
{
    const double* d = rtConstP.decimCoeffs;
    int P = 0;
    int K = 0;
    int T = 0;

    for (int c = 0; c < 6; ++c)
    {
        // Every channel starts from the indices saved by the previous step.
        P = dw.decimPhase;
        K = dw.decimCoeffIndex;
        T = dw.decimTapIndex;
        double* taps = dw.decimTaps[c];
        double& sum = dw.decimSum[c];
        int o = 0;

        for (int i = 0; i < upFrameSize; ++i)
        {
            const double x = dw.preDecim[c][i];
            const int b = decimGroup * P;
            const int t = T;

            sum += x * d[K];
            ++K;

            // The branch's past samples from newest to oldest: the group is a
            // circular buffer whose oldest entry sits at t.
            for (int j = t + 1; j <= b + decimGroup - 1; ++j)
            {
                sum += taps[j] * d[K];
                ++K;
            }

            for (int j = b; j <= t; ++j)
            {
                sum += taps[j] * d[K];
                ++K;
            }

            taps[t] = x;
            T = T < decimGroup ? T + decimGroup : T - decimGroup;

            if (P == 0)
            {
                P = 1;
            }
            else
            {
                dw.decimOut[c][o] = sum;
                ++o;
                sum = 0.0;
                T = T == 0 ? decimGroup - 1 : T - 1;
                K = 0;
                P = 0;
            }
        }
    }

    dw.decimPhase = P;
    dw.decimCoeffIndex = K;
    dw.decimTapIndex = T;
}

void LfeInterpolator (DW& dw)
{
    HalfbandInterpolator (dw.lowBand[0], dw.lfeInterpState[0], dw.work[lfeUpLeftRow]);
    HalfbandInterpolator (dw.lowBand[1], dw.lfeInterpState[1], dw.work[lfeUpRightRow]);
}

void storeDelayState (DW& dw)
{
    for (int c = 0; c < 2; ++c)
        std::memcpy (dw.delayState[c], dw.inFrame[c] + frameSize - crossoverDelay, sizeof (dw.delayState[c]));
}

void advanceLfeDelayLine (DW& dw)
{
    constexpr int kept = lfeDelayLength - upFrameSize;
    std::memmove (dw.lfeDelay, dw.lfeDelay + upFrameSize, sizeof (double) * kept);

    const double* left = dw.work[lfeUpLeftRow];
    const double* right = dw.work[lfeUpRightRow];

    for (int i = 0; i < upFrameSize; ++i)
        dw.lfeDelay[kept + i] = left[i] + right[i];
}
} // namespace reference
