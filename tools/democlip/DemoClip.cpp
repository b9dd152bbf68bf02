/*
 * Synthesises a repeatable stereo clip by adding five generated parts into one buffer. A
 * formant-shaped voice and a bass go to both channels, plucked strings to channel 0 only, and
 * bells and noise ticks to channel 1 only; then two small reverbs are fed from everything already
 * mixed. Every part works out its notes from the sample's time using the same tempo and chord
 * progression, so the parts stay in step. makeDemoClip calls the parts in a fixed order and passes
 * one seeded juce::Random through three of them, so that order decides which random numbers each
 * part draws. The ambience must come last because it reads the mix.
 */
#include "DemoClip.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double beatSeconds = 0.6; // 100 beats a minute

// Equal temperament from note 69 at 440 Hz: note 57 gives 220 Hz and note 33 gives 55 Hz.
double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// A - F - C - G, one chord a bar of four beats: root (bass) and three tones.
const std::array<std::array<int, 4>, 4> chords { { { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 48, 55, 60, 64 }, { 43, 55, 59, 62 } } };

// One chord per bar of four beats (2.4 s), cycling through the four chords: t = 5 s is bar 2, so
// the third chord; t = 10 s is bar 4, back to the first.
const std::array<int, 4>& chordAt (double t) { return chords[(size_t) ((int) (t / (4.0 * beatSeconds)) % 4)]; }

// Attack-release envelope of a note that started `age` seconds ago.
double envelope (double age, double attack, double length)
{
    // Zero before the note starts and after `length`; otherwise a linear rise over `attack` times
    // a linear fall over the last 30% of `length`. For the voice (attack 0.06 s, length 1.08 s),
    // age 0.03 gives 0.5 and age 0.918 gives 0.162 / 0.324 = 0.5.
    if (age < 0.0 || age > length)
        return 0.0;
    return std::min (1.0, age / attack) * std::min (1.0, (length - age) / (0.3 * length));
}

// Sung vowels as three formants (Hz), one vowel per note.
const std::array<std::array<double, 3>, 5> vowels { { { 800, 1150, 2900 }, { 400, 1600, 2700 }, { 350, 2000, 2800 }, { 450, 800, 2830 }, { 325, 700, 2530 } } };
const std::array<int, 8> melody { 69, 72, 76, 74, 72, 71, 69, 67 };

void addVoice (juce::AudioBuffer<float>& mix, double sampleRate)
{
    // The phase is accumulated sample by sample rather than taken as f0·t, because the vibrato
    // makes f0 change; fmod keeps it within one turn so sin stays precise in long clips.
    double phase = 0.0;
    constexpr double noteSeconds = 2.0 * beatSeconds;

    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        const auto note = (int) (t / noteSeconds);
        const auto age = t - note * noteSeconds;
        // Each note lasts two beats and the melody is played an octave down, with a 5.5 Hz vibrato
        // of ±0.6%. Eight melody notes against five vowels means a note–vowel pairing repeats only
        // every 40 notes.
        const auto f0 = midiToHz (melody[(size_t) (note % 8)] - 12) * (1.0 + 0.006 * std::sin (twoPi * 5.5 * t));
        phase = std::fmod (phase + twoPi * f0 / sampleRate, twoPi);

        const auto& formants = vowels[(size_t) (note % 5)];
        double sample = 0.0;

        // Harmonics stop below 5000 Hz or 0.45 of the sample rate, whichever is lower, so none
        // reaches Nyquist; at 48 kHz and 220 Hz that is k = 1 to 22.
        for (int k = 1; k * f0 < std::min (5000.0, 0.45 * sampleRate); ++k)
        {
            double weight = 0.0;
            for (auto formant : formants)
                weight += std::exp (-std::pow ((k * f0 - formant) / 120.0, 2.0));
            // Each formant adds a Gaussian bump about 120 Hz wide. With a formant at 800 Hz,
            // harmonic 4 of 220 Hz (880 Hz) gets exp(-(80/120)²) ≈ 0.64. The 0.15 floor keeps
            // harmonics between formants audible, and dividing by k tilts the spectrum down.
            sample += (0.15 + weight) / k * std::sin (k * phase);
        }

        const auto value = (float) (0.25 * envelope (age, 0.06, noteSeconds * 0.9) * sample);
        mix.addSample (0, i, value);
        mix.addSample (1, i, value);
    }
}

void addBass (juce::AudioBuffer<float>& mix, double sampleRate)
{
    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        // The bass restarts every beat on the bar's chord root an octave down (note 45 gives 55
        // Hz); its release ends at 0.95 of a beat, leaving a short gap before the next beat.
        const auto age = std::fmod (t, beatSeconds);
        const auto f = midiToHz (chordAt (t)[0] - 12);
        const auto phase = twoPi * f * t;
        const auto value = (float) (0.25 * envelope (age, 0.01, beatSeconds * 0.95) * (std::sin (phase) + 0.3 * std::sin (2.0 * phase)));
        mix.addSample (0, i, value);
        mix.addSample (1, i, value);
    }
}

// Plucked strings (Karplus-Strong), an arpeggio in eighths, left only.
void addPlucks (juce::AudioBuffer<float>& mix, double sampleRate, juce::Random& random)
{
    const auto step = beatSeconds / 2.0;
    // Each pluck rings for 1.2 s and a new one starts every eighth (0.3 s), so about four overlap.
    const auto ringSamples = (int) (1.2 * sampleRate);

    for (int n = 0; n * step * sampleRate < mix.getNumSamples(); ++n)
    {
        const auto start = (int) (n * step * sampleRate);
        // Eighths cycle through the chord's three upper tones, and the second three of every six
        // are raised an octave: over the first chord that gives 57, 60, 64, 69, 72, 76.
        const auto note = chordAt (n * step)[(size_t) (1 + n % 3)] + (n % 6 >= 3 ? 12 : 0);
        // The delay line's length sets the pitch: 48000 / 440 ≈ 109 samples for note 69. It is at
        // least 2 samples, so the read at i + 1 is a different cell.
        std::vector<float> line ((size_t) std::max (2.0, sampleRate / midiToHz (note)));

        for (auto& s : line)
            s = random.nextFloat() * 2.0f - 1.0f;

        for (int i = 0; i < ringSamples && start + i < mix.getNumSamples(); ++i)
        {
            auto& s = line[(size_t) i % line.size()];
            const auto next = line[(size_t) (i + 1) % line.size()];
            mix.addSample (0, start + i, 0.3f * s);
            // Averaging each sample with the next one low-passes the loop, and 0.498 instead of
            // 0.5 removes energy on every pass, so the string dies away.
            s = 0.498f * (s + next);
        }
    }
}

// Bell-like strikes on the off-beats and noise ticks in sixteenths, right only.
void addBellsAndTicks (juce::AudioBuffer<float>& mix, double sampleRate, juce::Random& random)
{
    float lastNoise = 0.0f;

    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        // Time since the last off-beat: adding half a beat shifts the grid, so the age is 0 at t =
        // 0.3 s, 0.9 s and so on.
        const auto offBeatAge = std::fmod (t + beatSeconds / 2.0, beatSeconds);
        const auto f = midiToHz (chordAt (t)[3] + 12);
        // Partials at 1, 2.76 and 5.4 times the chord's top tone raised an octave, decaying as
        // exp(-6·age).
        const auto bell = std::exp (-offBeatAge * 6.0) * (std::sin (twoPi * f * offBeatAge) + 0.4 * std::sin (twoPi * 2.76 * f * offBeatAge) + 0.2 * std::sin (twoPi * 5.4 * f * offBeatAge));

        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        // The difference of successive noise samples acts as a simple high-pass; lastNoise carries
        // the previous sample from one iteration to the next.
        const auto highPassed = noise - lastNoise;
        lastNoise = noise;
        const auto tickAge = std::fmod (t, beatSeconds / 4.0);

        mix.addSample (1, i, (float) (0.25 * bell + 0.12 * std::exp (-tickAge * 120.0) * highPassed));
    }
}

// A different small reverb on each side (Schroeder: four combs, two
// all-passes), fed with the centre and both sides, plus quiet independent
// noise: sound that belongs to neither side nor to the centre.
void addAmbience (juce::AudioBuffer<float>& mix, double sampleRate, juce::Random& random)
{
    // Per side: four comb delays, then two all-pass delays, in ms. The sides use different delays
    // so their reverbs differ; at 48 kHz, 29.7 ms is 1425 samples.
    const std::array<std::array<double, 6>, 2> delaysMs { { { 29.7, 37.1, 41.1, 43.7, 5.0, 1.7 }, { 31.3, 34.9, 39.7, 45.1, 4.3, 1.3 } } };
    // The reverb is collected separately and added only after both sides have run; writing it
    // straight into the mix would feed the left reverb into the right side's input.
    juce::AudioBuffer<float> wet (2, mix.getNumSamples());
    wet.clear();

    for (int side = 0; side < 2; ++side)
    {
        std::vector<std::vector<float>> lines;
        for (auto ms : delaysMs[(size_t) side])
            lines.emplace_back ((size_t) std::max (1.0, ms * 0.001 * sampleRate), 0.0f);

        std::vector<size_t> positions (lines.size(), 0);
        float noiseState = 0.0f;

        for (int i = 0; i < mix.getNumSamples(); ++i)
        {
            const auto in = 0.5f * (mix.getSample (0, i) + mix.getSample (1, i));
            float combs = 0.0f;

            for (size_t c = 0; c < 4; ++c)
            {
                auto& cell = lines[c][positions[c]];
                combs += cell;
                // Each comb reads the value written one line length ago and stores the input plus
                // 0.84 times that value, so echoes repeat every delay and fade.
                cell = in + 0.84f * cell;
                positions[c] = (positions[c] + 1) % lines[c].size();
            }

            auto out = 0.25f * combs;
            for (size_t a = 4; a < 6; ++a)
            {
                auto& cell = lines[a][positions[a]];
                const auto delayed = cell;
                cell = out + 0.7f * delayed;
                out = delayed - 0.7f * cell;
                positions[a] = (positions[a] + 1) % lines[a].size();
            }

            // One-pole low-pass of fresh white noise with coefficient 0.05; each side draws its
            // own noise, so the two channels differ.
            noiseState += 0.05f * ((random.nextFloat() * 2.0f - 1.0f) - noiseState);
            wet.setSample (side, i, 0.35f * out + 0.15f * noiseState);
        }
    }

    for (int side = 0; side < 2; ++side)
        mix.addFrom (side, 0, wet, side, 0, mix.getNumSamples());
}
} // namespace

juce::AudioBuffer<float> makeDemoClip (double sampleRate, double seconds)
{
    juce::AudioBuffer<float> mix (2, (int) (seconds * sampleRate));
    mix.clear();
    juce::Random random (20240901);

    addVoice (mix, sampleRate);
    addBass (mix, sampleRate);
    addPlucks (mix, sampleRate, random);
    addBellsAndTicks (mix, sampleRate, random);
    addAmbience (mix, sampleRate, random);

    // Fade in and out over 20 ms, then peak at -1 dBFS.
    const auto fade = std::min (mix.getNumSamples() / 2, (int) (0.02 * sampleRate));
    mix.applyGainRamp (0, fade, 0.0f, 1.0f);
    mix.applyGainRamp (mix.getNumSamples() - fade, fade, 1.0f, 0.0f);

    const auto peak = mix.getMagnitude (0, mix.getNumSamples());
    // A silent or empty buffer has a peak of 0 and is left unchanged rather than divided by zero.
    if (peak > 0.0f)
        mix.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);

    return mix;
}
