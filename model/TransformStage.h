// The short-time transform stage of one model step: analysis of both
// upsampled high bands, the five steered paths, synthesis, and the scaled
// hops written into rows Lf, Rf, C, Ls and Rs of preDecim. It also stores
// each path's new overlap-add tail.

#pragma once

#include "codegen_template.h"

void runTransformStage (DW& dw, const InstP& instP);
