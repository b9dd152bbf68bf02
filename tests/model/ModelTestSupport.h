// Helpers for driving whole model steps in tests. They serve the production
// model (the default) and the literal reference model alike.

#pragma once

#include "codegen_template.h"
#include "reference/ReferenceModel.h"

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using Frame = std::vector<double>;
using OutputFrames = std::array<Frame, 6>; // Lf, Rf, C, LFE, Ls, Rs

template <typename Model = UpmixModel>
std::unique_ptr<Model> makeReadyModel()
{
    auto model = std::make_unique<Model>();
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

template <typename Model>
std::array<const double*, 6> outputFramesOf (const Model& model)
{
    return { model.rtY_OutLf, model.rtY_OutRf, model.rtY_OutC, model.rtY_OutLFE, model.rtY_OutLs, model.rtY_OutRs };
}

template <typename Model>
OutputFrames runStep (Model& model, const Frame& left, const Frame& right)
{
    std::memcpy (model.rtU_InL, left.data(), sizeof (model.rtU_InL));
    std::memcpy (model.rtU_InR, right.data(), sizeof (model.rtU_InR));
    model.step (model.rtM_.dwork, model.rtM_.instP);

    const auto outputs = outputFramesOf (model);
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
