#include "ReferenceModel.h"

#include "RateConversion.h"
#include "TransformStage.h"
#include "codegen_template_data.h"

#include <cstring>

namespace reference
{

void UpmixModel::step (DW* dw, const InstP* instP)
{
    DW& s = *dw;

    // 1. This step's input frames.
    std::memcpy (s.inFrame[0], rtU_InL, sizeof (rtU_InL));
    std::memcpy (s.inFrame[1], rtU_InR, sizeof (rtU_InR));

    // 2. Low band, and the high band as its complement.
    CrossoverLowpass (s);

    // 3. High bands to twice the rate for the transform stage.
    HalfbandInterpolator (s.highBand[0], s.interpState[0], s.upHigh[0]);
    HalfbandInterpolator (s.highBand[1], s.interpState[1], s.upHigh[1]);

    // 4.-6. Analysis, steering and synthesis into the five main rows of
    // preDecim; then the LFE row from the delay line, which holds only the
    // low bands of earlier steps.
    runTransformStage (s, *instP);
    placeLfeBlock (s, *instP);

    // 7. Back to the host rate.
    HalfbandDecimator (s);

    // 8. This step's low bands to twice the rate for the LFE delay line.
    LfeInterpolator (s);

    // 9. Output frames.
    double* outputs[6] = { rtY_OutLf, rtY_OutRf, rtY_OutC, rtY_OutLFE, rtY_OutLs, rtY_OutRs };
    for (int c = 0; c < 6; ++c)
        std::memcpy (outputs[c], s.decimOut[c], sizeof (s.decimOut[c]));

    // 10. Carried state (the transform stage has stored its overlap-add tails).
    storeDelayState (s);
    advanceLfeDelayLine (s);
}
} // namespace reference
