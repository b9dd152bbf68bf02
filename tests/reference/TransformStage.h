// The short-time transform stage of one model step: analysis of both
// upsampled high bands, the five steered paths, synthesis, and the scaled
// hops written into rows Lf, Rf, C, Ls and Rs of preDecim. It also stores
// each path's new overlap-add tail.

#pragma once

#include "ReferenceModel.h"

namespace reference
{

constexpr int analysisHop = 2048;
constexpr int analysisBufferLength = 14336; // seven hops: the frame minus the new block

void runTransformStage (DW& dw, const InstP& instP);

// The parts of the stage, in the order runTransformStage calls them.

// Forms the frame of channel c (0 = left, 1 = right) in the analysis-frame
// work row from its buffer and its new upHigh block, then stores the block
// and advances the channel's analysisIndex.
void AnalysisBuffer (DW& dw, int channel);

// AnalysisBuffer, window and forward transform into specL or specR.
void analyseChannel (DW& dw, int channel);

// Inverse transform of pathSpec into the path's time frame, then OverlapAdd.
void synthesisePath (DW& dw, int path);

// sum = time frame + tail, hop = sum[0 .. 2047]; the rest of sum becomes the tail.
void OverlapAdd (SynthesisBlock& block, double* tail);

// The five hops, times hop / window sum (and the front gains), into preDecim.
void scaleHops (DW& dw, const InstP& instP);
} // namespace reference
