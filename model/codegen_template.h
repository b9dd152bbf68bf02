// Lumeno upmix model: stereo frames of 1024 samples in, six 5.1 frames out.
//
// The model keeps the layout of model-based generated code: one step per
// frame, a real-time record, a state record holding every working array, a
// small record of instance parameters and two read-only constant tables.
// Everything is double precision.
//
// This is the production form of the step: it computes the same outputs as
// the literal algorithm (kept under tests/reference/, to within the last
// bits of precision) with FFTW transforms, a fast convolution for the
// crossover, vectorised filter sums and per-bin loops over the 8193 bins
// that carry information, and overlap-add tails and delay lines kept as
// rings instead of being shifted.

#pragma once

#include "ModelInstance.h"
#include "ModelTypes.h"

#include <cstddef>
#include <cstdint>

constexpr int upFrameSize = 2 * modelFrameSize; // one step's samples at twice the rate: the analysis hop
constexpr int transformLength = 16384;
constexpr int historyLength = transformLength - upFrameSize; // 14336: seven hops
constexpr int transformBins = transformLength / 2 + 1; // 8193: bins 0 .. 8192; the rest are their conjugates
constexpr int spectrumStride = 8200; // spectrum rows, rounded up to whole cache lines
constexpr int smoothingReach = 5; // the 11-tap mask smoothing reaches five bins each side
constexpr int binRowOffset = 8; // bin 0 of a per-bin row, after the zeros left of it
constexpr int binRowLength = 8208; // bins, their edges on both sides, whole cache lines
constexpr int pathCount = 5; // Lf, Rf, C, Ls, Rs
constexpr int outputCount = 6; // Lf, Rf, C, LFE, Ls, Rs

// The inverse transform's output; the five paths use it in turn, and the
// analysis uses it for its windowed frames.
struct SynthesisBlock
{
    alignas (64) double time[transformLength];
};

// State record. The state fields come first: they carry history and a reset
// zeroes them. The index fields follow and survive a reset. The work fields
// come last; each is written before it is read within a step, so a reset
// leaves them alone. The spectra hold bins 0 .. 8192 only.
struct DW
{
    double crossoverState[2][500]; // state: the last 500 input samples, oldest first
    double delayState[2][250]; // state: the last 250 input samples, oldest first
    double interpState[2][23]; // state: the last 23 high-band samples, oldest first
    double lfeInterpState[2][23]; // state: row 0, the last 23 samples of the summed low bands, oldest first; row 1 unused
    double decimSum[6]; // state: odd-branch partial sum of the output that the next step completes
    double decimTaps[6][46]; // state: the last 46 samples of each preDecim row, oldest first
    alignas (64) double analysisBuffer[2][historyLength]; // state: rings, oldest sample at analysisIndex
    alignas (64) double olaTail[pathCount][historyLength]; // state: rings, tail[i] at (analysisIndex + i) mod 14336
    alignas (64) double lfeDelay[historyLength]; // state: ring, oldest sample at analysisIndex

    int32_t analysisIndex[2]; // index: ring position of the oldest block, 0, 2048, ..., 12288
    int32_t decimPhase; // index
    int32_t decimCoeffIndex; // index
    int32_t decimTapIndex; // index

    alignas (64) creal_T specL[spectrumStride]; // work
    alignas (64) creal_T specR[spectrumStride]; // work
    alignas (64) creal_T specSum[spectrumStride]; // work
    alignas (64) creal_T pathSpec[spectrumStride]; // work
    SynthesisBlock synth; // work
    alignas (64) double work[8][binRowLength]; // work: see the stages for each row's use
    alignas (64) double preDecim[outputCount][upFrameSize]; // work: Lf, Rf, C, LFE, Ls, Rs
    alignas (64) double decimOut[outputCount][modelFrameSize]; // work: Lf, Rf, C, LFE, Ls, Rs
    alignas (64) double upHigh[2][upFrameSize]; // work
    alignas (64) double inFrame[2][modelFrameSize]; // work
    alignas (64) double lowBand[2][modelFrameSize]; // work
    alignas (64) double highBand[2][modelFrameSize]; // work
};

// The transform plans run on these arrays exactly as on the 64-byte aligned
// arrays they were made for (new, including make_unique, honours this).
static_assert (alignof (DW) == 64, "DW's arrays must be 64-byte aligned");

struct tag_RTM : RealTimeRecord<DW>
{
};

// One model instance: ModelInstance gives its record (rtM_), state (rtDW),
// frames, overrun flag, codegen_template_initialize() and reset(). It is
// megabytes large: create it on the heap.
class UpmixModel : public ModelInstance<DW, tag_RTM>
{
public:
    // Prepares the process-wide transform plans on first use (never on the
    // audio thread: an instance exists before any of its steps runs).
    UpmixModel();

    // Runs one frame: reads rtU_InL/rtU_InR, writes all six output frames.
    // Allocates nothing, locks nothing, calls nothing outside the process.
    void step (DW* dw, const InstP* instP);
};
