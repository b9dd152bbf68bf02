#include "VectorDispatch.h"

#include <atomic>

namespace
{
std::atomic<bool> baselineOnly { false };
}

bool useAvx2Forms() noexcept
{
#if LUMENO_HAS_AVX2_FORM
    return ! baselineOnly.load (std::memory_order_relaxed) && __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

void restrictToBaselineForms (bool restrict) noexcept
{
    baselineOnly.store (restrict, std::memory_order_relaxed);
}
