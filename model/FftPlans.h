// FFTW plans of the model's transforms, shared by every model instance in the
// process. They are made once, on the first call of prepareFftPlans(), which
// the model's constructor makes: never on the audio thread. Executing a plan
// on new arrays is thread-safe, so any number of instances may step at once.
//
// Planning never measures: the plans come from the wisdom stored with the
// model (see FftWisdom.h) where it fits this FFTW build and processor, and
// from FFTW's estimate otherwise. Either way the same plans, and so the same
// results, come out every time on a given machine.
//
// Every array handed to these plans must be 64-byte aligned, as the planning
// arrays are: FFTW then runs the same code on them.

#pragma once

#include "ModelTypes.h"

#include <fftw3.h>

constexpr int crossoverTransformLength = 2048; // a frame and the crossover's 500-sample history fit
constexpr int crossoverBins = crossoverTransformLength / 2 + 1;

struct FftPlans
{
    fftw_plan forward; // 16384 real samples to bins 0 .. 8192 (destroys its input)
    fftw_plan inverse; // bins 0 .. 8192 to 16384 real samples, unscaled (destroys its input)
    fftw_plan crossoverForward; // 2048 real samples to bins 0 .. 1024 (destroys its input)
    fftw_plan crossoverInverse; // bins 0 .. 1024 to 2048 real samples, unscaled (destroys its input)

    // The crossover's response: the transform of its 501 taps, zero-padded to
    // 2048, divided by 2048 so that the inverse needs no further scaling.
    alignas (64) creal_T crossoverResponse[crossoverBins];

    bool fromWisdom; // false: FFTW's estimated plans
};

// Makes the plans if they do not exist yet; safe to call from any thread.
const FftPlans& prepareFftPlans();

// Plans the four transforms with the given planner flags (FFTW_DESTROY_INPUT
// is added) on arrays aligned like the model's. Returns false, with no plan
// left behind, if FFTW gave no plan. Used by prepareFftPlans() and by the
// tool that makes the stored wisdom.
bool planModelTransforms (FftPlans& plans, unsigned flags);

// Views of the model's complex arrays as FFTW's (both are two packed doubles).
inline fftw_complex* asFftw (creal_T* x) { return reinterpret_cast<fftw_complex*> (x); }
