#include "codegen_template.h"

#include "codegen_template_data.h"

#include <cstring>
#include <initializer_list>

void UpmixModel::codegen_template_initialize()
{
    rtM_.dwork = &rtDW;
    rtM_.instP = &rtInstP;
    rtDW.decimPhase = 1;
    rtDW.decimCoeffIndex = 24;
    rtDW.decimTapIndex = 23;
}

void UpmixModel::reset()
{
    for (double* frame : { rtU_InL, rtU_InR, rtY_OutLf, rtY_OutRf, rtY_OutC, rtY_OutLFE, rtY_OutLs, rtY_OutRs })
        std::memset (frame, 0, sizeof (double) * modelFrameSize);

    std::memset (static_cast<void*> (&rtDW), 0, resettableStateBytes);
}

void UpmixModel::step (DW*, const InstP*)
{
    for (double* frame : { rtY_OutLf, rtY_OutRf, rtY_OutC, rtY_OutLFE, rtY_OutLs, rtY_OutRs })
        std::memset (frame, 0, sizeof (double) * modelFrameSize);
}
