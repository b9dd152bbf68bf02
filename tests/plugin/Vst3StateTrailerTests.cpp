// Restores crafted and corrupted client trailers through the built
// Lumeno.vst3 (see Vst3StateSupport.h). A trailer whose size field does not
// fit inside the block is no trailer: the whole block goes to the processor,
// and the wrapper must never read outside it.

#include "Vst3StateSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace vst3state;

namespace
{
using Vst3StateTrailer = Vst3StateTest;

// 128 bytes: a state block that sets "C Gain" to -6 dB, zeros, and the last
// 23 bytes a size field and the identifier.
Bytes craftedBlock (uint64_t sizeField)
{
    auto block = stateBlock ("<Parameters><PARAM id=\"C Gain\" value=\"-6\"/></Parameters>");
    block.resize (128 - 8 - identifierBytes, '\0');
    appendInt64 (block, sizeField);
    block.insert (block.end(), trailerIdentifier, trailerIdentifier + identifierBytes);
    return block;
}

Bytes lastBytes (const Bytes& bytes, size_t count)
{
    return Bytes (bytes.end() - (std::ptrdiff_t) count, bytes.end());
}
} // namespace

// Before each case the instance holds a real state with "C Gain" at +3 dB and
// the host bypass on. A size field that does not fit leaves the whole block to
// the processor (so "C Gain" becomes -6) and reads no private data (bypass
// stays on); a fitting one is a trailer.
TEST_F (Vst3StateTrailer, CraftedTrailerSizes)
{
    constexpr uint64_t fillsBlock = 128 - trailerOverhead;

    struct Case
    {
        const char* name;
        Bytes block;
        double cGain;
        bool bypassed;
    };

    const Case cases[] = {
        { "size 2^32 + 16", craftedBlock ((1ull << 32) + 16), -6.0, true },
        { "size 2^62", craftedBlock (1ull << 62), -6.0, true },
        { "size 1000", craftedBlock (1000), -6.0, true },
        { "size -1", craftedBlock (~0ull), -6.0, true },
        { "size -2^63", craftedBlock (1ull << 63), -6.0, true },
        { "size one byte past the block", craftedBlock (fillsBlock + 1), -6.0, true },
        // An empty trailer: the processor gets the block without it.
        { "size 0", craftedBlock (0), -6.0, true },
        // A trailer that fills the block: the private data is read (no
        // "Bypass" in it: off), and the processor gets no state at all.
        { "size filling the block", craftedBlock (fillsBlock), 3.0, false },
        // Only the size word and the identifier: too short for a trailer.
        { "size word and identifier only", lastBytes (craftedBlock (0), 8 + identifierBytes), 3.0, true },
    };

    const auto baseline = savedBlockWith (0.0, 3.0, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (restore (baseline), kResultTrue);
        EXPECT_EQ (restore (c.block), kResultTrue);

        const auto state = readSavedState (save());
        EXPECT_NEAR (state.parameters.at ("C Gain"), c.cGain, 1.0e-4);
        EXPECT_EQ (state.privateData, bypassPrivateData (c.bypassed));
    }
}

// A real project's state with a valid trailer restores exactly, in a fresh
// instance, whichever bypass the trailer carries.
TEST_F (Vst3StateTrailer, RealStateWithValidTrailerRestoresExactly)
{
    for (const bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");
        const auto savedBytes = savedBlockWith (-12.5, 4.5, bypassed);
        const auto saved = readSavedState (savedBytes);
        ASSERT_EQ (saved.parameters.size(), std::size (parameterIDs));
        EXPECT_NEAR (saved.parameters.at ("Lf Gain"), -12.5, 1.0e-4);
        EXPECT_NEAR (saved.parameters.at ("C Gain"), 4.5, 1.0e-4);
        EXPECT_EQ (saved.privateData, bypassPrivateData (bypassed));

        auto* fresh = createComponent();
        ASSERT_NE (fresh, nullptr);
        MemoryStream in (savedBytes), out;
        EXPECT_EQ (fresh->setState (&in), kResultTrue);
        EXPECT_EQ (fresh->getState (&out), kResultOk);
        destroy (fresh);

        const auto restored = readSavedState (out.contents());
        EXPECT_TRUE (sameParameters (restored.parameters, saved.parameters));
        EXPECT_EQ (restored.privateData, saved.privateData);
    }
}

// Mutates a real saved block's trailer a few thousand times: its size field
// (random, and near the limits that matter) and random bytes anywhere in the
// trailer. The state block in front is never touched, so every restore gives
// back the saved parameters, unless the size field fits but claims more than
// the real private data: then the processor gets a cut block, which may also
// leave the baseline's parameters.
TEST_F (Vst3StateTrailer, MutatedTrailersNeverCrashAndKeepTheState)
{
    const auto baseline = savedBlockWith (0.0, 3.0, false);
    const auto saved = savedBlockWith (-7.5, -20.0, false);
    const auto baselineParameters = readSavedState (baseline).parameters;
    const auto savedParameters = readSavedState (saved).parameters;
    ASSERT_FALSE (sameParameters (baselineParameters, savedParameters));

    const size_t realPrivateSize = readSavedState (saved).privateData.size();
    const size_t trailerStart = saved.size() - realPrivateSize - trailerOverhead;
    const size_t sizeFieldAt = saved.size() - identifierBytes - 8;
    const uint64_t fitting = saved.size() - trailerOverhead;

    // A fixed seed, so that a failing run can be repeated.
    std::mt19937_64 random (0x4c756d656e6f);
    const uint64_t nearLimits[] = { 0, realPrivateSize, fitting, fitting + 1, ~0ull, 1ull << 63, 1ull << 32 };

    for (int run = 0; run < 3000; ++run)
    {
        auto mutated = saved;
        auto setSizeField = [&] (uint64_t value)
        {
            for (int i = 0; i < 8; ++i)
                mutated[sizeFieldAt + (size_t) i] = (char) (value >> (8 * i));
        };

        switch (run % 3)
        {
            case 0:
                setSizeField (random());
                break;
            case 1:
                setSizeField (nearLimits[random() % std::size (nearLimits)] + random() % 5 - 2);
                break;
            default:
                for (auto n = 1 + random() % 4; n > 0; --n)
                    mutated[trailerStart + random() % (mutated.size() - trailerStart)] = (char) random();
                break;
        }

        const bool isTrailer = std::memcmp (mutated.data() + mutated.size() - identifierBytes, trailerIdentifier, identifierBytes) == 0;
        const auto sizeField = readInt64 (mutated, sizeFieldAt);
        const bool cutsStateBlock = isTrailer && sizeField > realPrivateSize && sizeField <= fitting;

        ASSERT_EQ (restore (baseline), kResultTrue);
        ASSERT_EQ (restore (mutated), kResultTrue) << "run " << run;

        // A cut block may still parse when only its end is missing.
        const auto restored = readSavedState (save()).parameters;
        ASSERT_TRUE (sameParameters (restored, savedParameters)
                     || (cutsStateBlock && sameParameters (restored, baselineParameters)))
            << "run " << run << ", size field " << sizeField;
    }
}
