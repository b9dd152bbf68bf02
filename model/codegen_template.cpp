#include "codegen_template.h"

#include "CrossoverFilter.h"
#include "FftPlans.h"
#include "HalfbandFilters.h"
#include "ShortTimeTransform.h"
#include "SpectralSteering.h"

#include <cstring>

UpmixModel::UpmixModel()
{
    prepareFftPlans();
}

void UpmixModel::step (DW* dw, const InstP* instP)
{
    DW& s = *dw;
    const FftPlans& plans = prepareFftPlans(); // made by the constructor: only looked up here
    const int ring = s.analysisIndex[0]; // where the oldest block of every ring starts

    // 1. This step's input frames.
    std::memcpy (s.inFrame[0], rtU_InL, sizeof (rtU_InL));
    std::memcpy (s.inFrame[1], rtU_InR, sizeof (rtU_InR));

    // 2. Low band, and the high band as its complement; then the last 250
    //    input samples for the next step's delayed input.
    splitBands (s, plans);
    for (int c = 0; c < 2; ++c)
        std::memcpy (s.delayState[c], s.inFrame[c] + modelFrameSize - 250, sizeof (s.delayState[c]));

    // 3. High bands to twice the rate for the transform stage.
    for (int c = 0; c < 2; ++c)
        interpolateHalfband (s.highBand[c], s.interpState[c], s.upHigh[c], s.work[0]);

    // 4.-6. Analysis, steering and synthesis into the five main rows of
    // preDecim; then the LFE row from the delay line, which holds only the
    // low bands of earlier steps.
    analyseHighBands (s, plans);
    formRatios (s, *instP);
    for (int path = 0; path < pathCount; ++path)
    {
        formPathSpectrum (s, path);
        synthesisePath (s, *instP, path, ring, plans);
    }
    placeLfeBlock (s, *instP, ring);

    // 7. Back to the host rate.
    decimateOutputs (s);

    // 8. This step's low bands to twice the rate, into the LFE line.
    appendLfeBlock (s, ring);

    // 9. Output frames.
    double* outputs[outputCount] = { rtY_OutLf, rtY_OutRf, rtY_OutC, rtY_OutLFE, rtY_OutLs, rtY_OutRs };
    for (int c = 0; c < outputCount; ++c)
        std::memcpy (outputs[c], s.decimOut[c], sizeof (s.decimOut[c]));
}
