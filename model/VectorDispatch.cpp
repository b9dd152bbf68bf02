/*
 * Picks the vector form to run: the narrower of what the processor reports and the cap set by
 * limitVectorForms, which starts at AVX-512 and so leaves the choice to the processor.
 */
#include "VectorDispatch.h"

#include <atomic>

namespace
{
std::atomic<VectorForm> widestAllowed { VectorForm::avx512 };

VectorForm widestSupported() noexcept
{
#if LUMENO_HAS_WIDE_FORMS
    if (__builtin_cpu_supports ("avx512f"))
        return VectorForm::avx512;
    if (__builtin_cpu_supports ("avx2"))
        return VectorForm::avx2;
#endif
    return VectorForm::baseline;
}
} // namespace

VectorForm vectorForm() noexcept
{
    const VectorForm supported = widestSupported();
    const VectorForm allowed = widestAllowed.load (std::memory_order_relaxed);
    // The enum order baseline < avx2 < avx512 makes the smaller value the narrower form.
    return allowed < supported ? allowed : supported;
}

void limitVectorForms (VectorForm widest) noexcept
{
    widestAllowed.store (widest, std::memory_order_relaxed);
}
