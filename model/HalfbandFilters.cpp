#include "HalfbandFilters.h"

#include "VectorDispatch.h"
#include "codegen_template_data.h"

#include <algorithm>

namespace
{
constexpr int halfbandHistory = 23;
constexpr int foldedTaps = 12; // the 24 odd-phase taps are symmetric: tap j equals tap 23 - j
constexpr int decimatorHistory = 46; // input samples kept per output channel
constexpr int evenHistory = 12; // even samples before the block that the centre tap reaches
constexpr int oddHistory = 23; // odd samples before the block that the branch-0 taps reach
constexpr int decimatorGroup = 23;

LUMENO_VECTOR_BODY void interpolateBody (const double* __restrict in, double* __restrict history, double* __restrict out, double* __restrict scratch)
{
    // v(m) for m = -23 .. 1023 at scratch[m + 23].
    std::copy (history, history + halfbandHistory, scratch);
    std::copy (in, in + modelFrameSize, scratch + halfbandHistory);

    const double* g = rtConstP.interpPhase1;
    for (int n = 0; n < modelFrameSize; ++n)
    {
        // Taps k and 23 - k meet the samples n - k and n - 23 + k.
        double odd = 0.0;
        for (int k = 0; k < foldedTaps; ++k)
            odd += g[k] * (scratch[n + halfbandHistory - k] + scratch[n + k]);

        out[2 * n] = scratch[n + halfbandHistory - 12]; // phase 0 is 1.0 at tap 12, 0.0 elsewhere
        out[2 * n + 1] = odd;
    }

    std::copy (in + modelFrameSize - halfbandHistory, in + modelFrameSize, history);
}

LUMENO_VECTOR_FORMS (interpolate, (const double* in, double* history, double* out, double* scratch), (in, history, out, scratch))

// One preDecim row u into its decimOut row y; `even` and `odd` are scratch.
// Output k is 0.5 u[2k - 24] plus the branch-0 sum d[m] u[2k - 1 - 2m] over
// m = 0 .. 23 (branch 1 has no other non-zero coefficient). Output 0 reaches
// u[-47], which has left the history: its branch-0 sum was formed at the end
// of the previous step and waits in `carried` (decimSum).
LUMENO_VECTOR_BODY void decimateBody (const double* __restrict u, double* __restrict taps, double& carried, double* __restrict y, double* __restrict even, double* __restrict odd)
{
    const double* d = rtConstP.decimCoeffs;

    for (int j = 0; j < evenHistory; ++j)
        even[j] = taps[decimatorHistory - 2 * evenHistory + 2 * j];
    for (int j = 0; j < oddHistory; ++j)
        odd[j] = taps[decimatorHistory - 2 * oddHistory + 2 * j + 1];
    for (int j = 0; j < modelFrameSize; ++j)
    {
        even[evenHistory + j] = u[2 * j];
        odd[oddHistory + j] = u[2 * j + 1];
    }

    y[0] = carried + 0.5 * even[0];

    for (int k = 1; k < modelFrameSize; ++k)
    {
        // Coefficients m and 23 - m meet u[2k - 1 - 2m] and u[2k - 47 + 2m].
        double sum = 0.0;
        for (int m = 0; m < foldedTaps; ++m)
            sum += d[m] * (odd[oddHistory + k - 1 - m] + odd[k - 1 + m]);
        y[k] = sum + 0.5 * even[k];
    }

    // The branch-0 sum of the next step's first output, in the order the
    // samples arrive: the newest first.
    double partial = 0.0;
    for (int m = 0; m < 2 * foldedTaps; ++m)
        partial += u[upFrameSize - 1 - 2 * m] * d[m];
    carried = partial;

    std::copy (u + upFrameSize - decimatorHistory, u + upFrameSize, taps);
}

LUMENO_VECTOR_FORMS (decimate,
                     (const double* u, double* taps, double& carried, double* y, double* even, double* odd),
                     (u, taps, carried, y, even, odd))
} // namespace

void interpolateHalfband (const double* in, double* history, double* out, double* scratch)
{
    LUMENO_DISPATCH (interpolate, in, history, out, scratch);
}

void decimateOutputs (DW& dw)
{
    for (int c = 0; c < outputCount; ++c)
        LUMENO_DISPATCH (decimate, dw.preDecim[c], dw.decimTaps[c], dw.decimSum[c], dw.decimOut[c], dw.work[0], dw.work[1]);

    // The tap index the circular tap groups would have reached: it moves
    // back by one place in its group per output sample.
    const int place = ((dw.decimTapIndex - decimatorGroup - modelFrameSize) % decimatorGroup + decimatorGroup) % decimatorGroup;
    dw.decimTapIndex = decimatorGroup + place;
}
