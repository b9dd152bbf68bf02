/*
 * Runs one step of the short-time transform stage. Each channel's newest upsampled high-band hop
 * is joined to its buffered history to form a frame, which is windowed and forward-transformed
 * into specL or specR. The common rows are then derived once from both spectra. Each of the five
 * paths is steered, inverse-transformed and overlap-added in turn. Finally each path's hop is
 * normalised by its window sum and written to its preDecim row. A path must be synthesised before
 * the next is formed, because every path is built in the same pathSpec array and the same ratio
 * and mask work rows.
 */
#include "TransformStage.h"

#include "RealFft.h"
#include "SteeringMasks.h"
#include "WorkRows.h"
#include "codegen_template_data.h"

#include <algorithm>

namespace reference
{

// The frame is the circular buffer unrolled from its oldest sample (index start) to the end, then
// from index 0 up to start, followed by the new hop: 14336 + 2048 samples, oldest first.
void AnalysisBuffer (DW& dw, int channel)
{
    double* buffer = dw.analysisBuffer[channel];
    const double* fresh = dw.upHigh[channel];
    double* frame = dw.work[WorkRow::analysisFrame];
    const int start = dw.analysisIndex[channel]; // the oldest sample

    double* next = std::copy (buffer + start, buffer + analysisBufferLength, frame);
    next = std::copy (buffer, buffer + start, next);
    std::copy (fresh, fresh + analysisHop, next);

    // The new hop then overwrites the 2048 oldest samples, wrapping past the end, so the buffer
    // again holds the latest 14336 samples.
    int position = start;
    for (int i = 0; i < analysisHop; ++i)
    {
        buffer[position] = fresh[i];
        if (++position == analysisBufferLength)
            position = 0;
    }

    // Advances start by one hop modulo the buffer length without a division. For example, 4096
    // becomes 6144, and 12288 (not below 14336 - 2048) becomes 12288 - 12288 = 0.
    dw.analysisIndex[channel] = start < analysisBufferLength - analysisHop ? start + analysisHop
                                                                           : start - (analysisBufferLength - analysisHop);
}

void analyseChannel (DW& dw, int channel)
{
    AnalysisBuffer (dw, channel);

    const double* frame = dw.work[WorkRow::analysisFrame];
    double* windowed = dw.work[WorkRow::windowedFrame];
    for (int n = 0; n < realFftLength; ++n)
        windowed[n] = rtConstB.window[n] * frame[n];

    // Channel 0 goes to specL; any other channel goes to specR.
    ForwardRealFft (windowed, channel == 0 ? dw.specL : dw.specR, rtConstP.cosTab);
}

void OverlapAdd (SynthesisBlock& block, double* tail)
{
    // The first 14336 samples of the new frame are added to the tail carried from the previous
    // step. The last 2048 samples have no tail to meet, so they enter sum unchanged.
    std::copy (block.time, block.time + analysisBufferLength, block.head);

    for (int i = 0; i < analysisBufferLength; ++i)
        block.sum[i] = block.head[i] + tail[i];
    std::copy (block.time + analysisBufferLength, block.time + realFftLength, block.sum + analysisBufferLength);

    std::copy (block.sum, block.sum + analysisHop, block.hop);
    std::copy (block.sum + analysisHop, block.sum + realFftLength, tail);
}

void synthesisePath (DW& dw, int path)
{
    // Each path keeps its own SynthesisBlock and tail across steps, while pathSpec is shared by
    // all paths.
    InverseRealFft (dw.pathSpec, dw.synth[path].time, rtConstP.cosTab);
    OverlapAdd (dw.synth[path], dw.olaTail[path]);
}

void scaleHops (DW& dw, const InstP& instP)
{
    // preDecim rows are Lf, Rf, C, LFE, Ls, Rs: the LFE row belongs to the LFE path.
    constexpr int rowOfPath[Path::count] = { 0, 1, 2, 4, 5 };

    for (int path = 0; path < Path::count; ++path)
    {
        const double* hop = dw.synth[path].hop;
        double* out = dw.preDecim[rowOfPath[path]];
        const double windowSum = rtConstB.windowSums[path];

        // Multiplies first, then divides. With a window sum of 8192, for example, each sample is
        // scaled by 2048 / 8192 = 0.25.
        for (int i = 0; i < analysisHop; ++i)
            out[i] = (hop[i] * 2048.0) / windowSum;

        // Only the two front paths take an extra gain; C, Ls and Rs keep the normalised hop.
        if (path == Path::Lf || path == Path::Rf)
        {
            const double gain = path == Path::Lf ? instP.frontLeftGain : instP.frontRightGain;
            for (int i = 0; i < analysisHop; ++i)
                out[i] = out[i] * gain;
        }
    }
}

// Both channels are analysed before CommonMagnitude, which reads specL and specR. scaleHops runs
// after the loop because it reads the hop of every path.
void runTransformStage (DW& dw, const InstP& instP)
{
    analyseChannel (dw, 0);
    analyseChannel (dw, 1);

    CommonMagnitude (dw, instP);
    for (int path = 0; path < Path::count; ++path)
    {
        formSteeredSpectrum (dw, path);
        synthesisePath (dw, path);
    }

    scaleHops (dw, instP);
}
} // namespace reference
