// The literal upmix model: every stage computed exactly as the algorithm is
// written, with its fixed operation order and the full-size state record.
// The production model (model/) computes the same outputs by faster means;
// this one stays as the yardstick that the equivalence tests and the
// benchmarks compare it with. It shares the constant tables and the plain
// types (creal_T, InstP) with the production model.

#pragma once

#include "ModelInstance.h"
#include "ModelTypes.h"

#include <cstddef>
#include <cstdint>

namespace reference
{
struct SynthesisBlock
{
    double time[16384];
    double head[14336];
    double sum[16384];
    double hop[2048];
};

// State record. Fields marked "state" carry history and are zeroed by a
// reset; "work" fields are written before they are read in every step; the
// trailing index fields survive a reset.
struct DW
{
    creal_T specL[16384]; // work
    creal_T specR[16384]; // work
    creal_T specSum[16384]; // work
    creal_T pathSpec[16384]; // work
    double upHigh[2][2048]; // work
    SynthesisBlock synth[5]; // work: Lf, Rf, C, Ls, Rs
    double decimOut[6][1024]; // work: Lf, Rf, C, LFE, Ls, Rs
    double lowBand[2][1024]; // work
    double crossoverState[2][500]; // state, newest first
    double delayState[2][250]; // state, oldest first
    double interpState[2][23]; // state, newest first
    double analysisBuffer[2][14336]; // state
    double olaTail[5][14336]; // state
    double lfeDelay[14336]; // state, oldest first
    double decimSum[6]; // state
    double decimTaps[6][46]; // state
    double lfeInterpState[2][23]; // state, newest first
    double highBand[2][1024]; // work
    double inFrame[2][1024]; // work
    double smoothed[16394]; // work
    double preDecim[6][2048]; // work: Lf, Rf, C, LFE, Ls, Rs
    double work[10][16384]; // work
    int32_t analysisIndex[2]; // index
    int32_t decimPhase; // index
    int32_t decimCoeffIndex; // index
    int32_t decimTapIndex; // index
};

struct tag_RTM : RealTimeRecord<DW>
{
};

// One literal model instance, with the same interface as ::UpmixModel. It
// is several megabytes large: create it on the heap.
class UpmixModel : public ModelInstance<DW, tag_RTM>
{
public:
    void step (DW* dw, const InstP* instP);
};
} // namespace reference
