// The short-time transform at twice the host rate: windowed analysis frames of
// the last 16384 high-band samples into specL and specR, and the synthesis of
// the five steered paths by inverse transform and overlap-add into the rows
// Lf, Rf, C, Ls and Rs of preDecim.
//
// The analysis buffers, the overlap-add tails and the LFE delay line are
// rings that share one position, analysisIndex: the place of the oldest
// block. A step reads that block and writes the new one in its place, so
// nothing is ever shifted.

#pragma once

#include "FftPlans.h"
#include "codegen_template.h"

// Frames, windows and transforms both channels' analysis frames, stores the
// new upHigh blocks in the rings and advances analysisIndex. Uses synth.time
// for the windowed frames.
void analyseHighBands (DW& dw, const FftPlans& plans);

// Inverse transform of pathSpec, overlap-add onto the path's tail and the
// hop, times hop / window sum and the front gain, into the path's preDecim
// row. `ring` is the ring position the step started with.
void synthesisePath (DW& dw, const InstP& instP, int path, int ring, const FftPlans& plans);

// The LFE row of preDecim: lfeGain times the oldest block of the LFE line.
void placeLfeBlock (DW& dw, const InstP& instP, int ring);

// The upsampled sum of both low bands into the LFE line, in place of the
// block that placeLfeBlock read. Uses work row 0 as scratch.
void appendLfeBlock (DW& dw, int ring);
