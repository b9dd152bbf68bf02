// Stereo program material for comparing and timing the model's
// implementations: a panned bass line below the crossover, chords of decaying
// harmonic tones at different pans, a centred voice-like tone and
// uncorrelated noise in both channels. Deterministic: the same samples on
// every call.

#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference
{
// `samples` interleaved stereo pairs (left, right), starting at `offset`.
inline std::vector<double> musicLikeStereo (int samples, long offset = 0)
{
    std::vector<double> stereo (2 * static_cast<std::size_t> (samples));
    std::uint32_t noiseState = 12345u + static_cast<std::uint32_t> (offset);
    auto noise = [&noiseState]
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return static_cast<double> (noiseState) / 4294967296.0 - 0.5;
    };
    const double twoPi = 2.0 * M_PI;

    for (int i = 0; i < samples; ++i)
    {
        const double n = static_cast<double> (offset + i);
        const double beat = std::fmod (n / 12000.0, 1.0);
        const double envelope = std::exp (-4.0 * beat);
        const double bass = 0.3 * std::sin (twoPi * 0.0012 * n);
        double chordL = 0.0, chordR = 0.0;
        for (int h = 1; h <= 6; ++h)
        {
            const double a = std::sin (twoPi * 0.0091 * h * n) / h;
            const double b = std::sin (twoPi * 0.0137 * h * n) / h;
            chordL += 0.8 * a + 0.3 * b;
            chordR += 0.3 * a + 0.8 * b;
        }
        const double voice = 0.2 * std::sin (twoPi * 0.021 * n + 2.0 * std::sin (twoPi * 0.0001 * n));

        stereo[2 * i] = bass + 0.1 * envelope * chordL + voice + 0.02 * noise();
        stereo[2 * i + 1] = 0.8 * bass + 0.1 * envelope * chordR + voice + 0.02 * noise();
    }
    return stereo;
}
} // namespace reference
