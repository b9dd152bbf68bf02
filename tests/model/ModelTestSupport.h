// Helpers for driving whole model steps in tests.

#pragma once

#include "codegen_template.h"

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using Frame = std::vector<double>;
using OutputFrames = std::array<Frame, 6>; // Lf, Rf, C, LFE, Ls, Rs

inline std::unique_ptr<UpmixModel> makeReadyModel()
{
    auto model = std::make_unique<UpmixModel>();
    model->codegen_template_initialize();
    model->reset();
    return model;
}

inline Frame constantFrame (double value) { return Frame (modelFrameSize, value); }

inline Frame randomFrame (std::mt19937& rng, double amplitude = 0.5)
{
    std::uniform_real_distribution<double> dist (-amplitude, amplitude);
    Frame frame (modelFrameSize);
    for (double& x : frame)
        x = dist (rng);
    return frame;
}

inline OutputFrames runStep (UpmixModel& model, const Frame& left, const Frame& right)
{
    std::memcpy (model.rtU_InL, left.data(), sizeof (model.rtU_InL));
    std::memcpy (model.rtU_InR, right.data(), sizeof (model.rtU_InR));
    model.step (model.rtM_.dwork, model.rtM_.instP);

    const double* outputs[6] = { model.rtY_OutLf, model.rtY_OutRf, model.rtY_OutC, model.rtY_OutLFE, model.rtY_OutLs, model.rtY_OutRs };
    OutputFrames result;
    for (int c = 0; c < 6; ++c)
        result[c].assign (outputs[c], outputs[c] + modelFrameSize);
    return result;
}

// Bit-for-bit comparison; unlike ==, it also matches NaNs and tells -0 from +0.
inline bool sameBits (const OutputFrames& a, const OutputFrames& b)
{
    for (int c = 0; c < 6; ++c)
        if (std::memcmp (a[c].data(), b[c].data(), sizeof (double) * modelFrameSize) != 0)
            return false;
    return true;
}
