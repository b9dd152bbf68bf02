// What every implementation of the model's step shares: the instance's
// record, state, frames and overrun flag, and the initialisation and reset
// that the frame adapter performs. `State` is the implementation's state
// record, whose index fields (analysisIndex onwards) come after every field
// that a reset clears; `Record` is its real-time record, a RealTimeRecord.

#pragma once

#include "codegen_template_data.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

// The real-time model record: the error-status text that the one-step
// driver sets, and the two arguments of step.
template <typename State>
struct RealTimeRecord
{
    const char* errorStatus;
    State* dwork;
    const InstP* instP;
};

template <typename State, typename Record>
class ModelInstance
{
public:
    ModelInstance() = default;
    ModelInstance (const ModelInstance&) = delete;
    ModelInstance& operator= (const ModelInstance&) = delete;

    // Points the record at this instance's state and the shared parameters
    // and sets the decimator's start indices. Clears nothing.
    void codegen_template_initialize()
    {
        rtM_.dwork = &rtDW;
        rtM_.instP = &rtInstP;
        rtDW.decimPhase = 1;
        rtDW.decimCoeffIndex = 24;
        rtDW.decimTapIndex = 23;
    }

    // Returns the frames and the state to silence; the index fields keep
    // their values.
    void reset()
    {
        for (double* frame : { rtU_InL, rtU_InR, rtY_OutLf, rtY_OutRf, rtY_OutC, rtY_OutLFE, rtY_OutLs, rtY_OutRs })
            std::memset (frame, 0, sizeof (double) * modelFrameSize);

        std::memset (static_cast<void*> (&rtDW), 0, offsetof (State, analysisIndex));
    }

    Record rtM_ {};
    State rtDW {};
    double rtU_InL[modelFrameSize] {};
    double rtU_InR[modelFrameSize] {};
    double rtY_OutLf[modelFrameSize] {};
    double rtY_OutRf[modelFrameSize] {};
    double rtY_OutC[modelFrameSize] {};
    double rtY_OutLFE[modelFrameSize] {};
    double rtY_OutLs[modelFrameSize] {};
    double rtY_OutRs[modelFrameSize] {};
    bool OverrunFlag = false;
};
