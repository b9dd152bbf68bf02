// How one model step uses the ten scratch rows of DW::work in the transform
// stage. Each row is written before it is read within the step; the rows are
// free again once the five paths are synthesised.

#pragma once

namespace reference
{

namespace WorkRow
{
    constexpr int analysisFrame = 0; // f: last 16384 high-band samples, oldest first
    constexpr int windowedFrame = 1; // v: f times the analysis window
    constexpr int sumMagnitude = 2; // |S|
    constexpr int commonMagnitude = 3; // P = | |S| - |D| |
    constexpr int sideLeft = 4; // aL = |XL| - c
    constexpr int sideRight = 5; // aR = |XR| - c
    constexpr int frontCommon = 6; // b = commonWeight * P
    constexpr int ratio = 7; // r_p of the path being formed
    constexpr int mask = 8; // g_p of the path being formed
    constexpr int frontWeight = 9; // aL + b or aR + b of the front path being formed
} // namespace WorkRow
} // namespace reference
