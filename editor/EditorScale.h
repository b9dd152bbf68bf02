// The scales the editor window keeps, relative to its design size of
// 950 x 622: the smallest is the one the constrainer's minimum width of 475
// allows; a window closed above the largest opens again at 1.0. Plain
// constants, so that tools outside the plug-in can state the same range.

#pragma once

namespace editorScale
{
inline constexpr float minimum = 0.5f;
inline constexpr float maximum = 8.0f;
} // namespace editorScale
