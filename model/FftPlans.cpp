#include "FftPlans.h"

#include "FftWisdom.h"
#include "codegen_template_data.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>

static_assert (sizeof (creal_T) == sizeof (fftw_complex), "creal_T must be two packed doubles, like fftw_complex");

namespace
{
constexpr int transformSize = 16384;

// Planning arrays with the alignment of the model's own arrays.
struct PlanningArrays
{
    alignas (64) double real[transformSize];
    alignas (64) creal_T bins[transformSize / 2 + 1];
};

void destroyPlans (FftPlans& plans)
{
    for (fftw_plan* plan : { &plans.forward, &plans.inverse, &plans.crossoverForward, &plans.crossoverInverse })
    {
        if (*plan != nullptr)
            fftw_destroy_plan (*plan);
        *plan = nullptr;
    }
}

void computeCrossoverResponse (FftPlans& plans)
{
    auto arrays = std::make_unique<PlanningArrays>();
    std::copy (std::begin (rtConstP.crossoverTaps), std::end (rtConstP.crossoverTaps), arrays->real);
    fftw_execute_dft_r2c (plans.crossoverForward, arrays->real, asFftw (plans.crossoverResponse));
    for (creal_T& bin : plans.crossoverResponse)
    {
        bin.re *= 1.0 / crossoverTransformLength; // a power of two: exact
        bin.im *= 1.0 / crossoverTransformLength;
    }
}

void makePlans (FftPlans& plans)
{
    // FFTW's planner is not thread-safe. Its own lock also guards against
    // other code in the process that plans through the same library.
    fftw_make_planner_thread_safe();

    // Wisdom from another FFTW build is refused whole; wisdom naming code
    // this processor cannot run gives no plan. Both end in the estimate.
    plans.fromWisdom = fftw_import_wisdom_from_string (storedFftWisdom) != 0
                       && planModelTransforms (plans, FFTW_PATIENT | FFTW_WISDOM_ONLY);
    if (! plans.fromWisdom && ! planModelTransforms (plans, FFTW_ESTIMATE))
        std::abort(); // FFTW serves these sizes on every machine: cannot happen

    computeCrossoverResponse (plans);
}

// Made on first use and kept until the library is unloaded, after the last
// instance is gone.
struct PlanHolder
{
    PlanHolder() { makePlans (plans); }

    ~PlanHolder() { destroyPlans (plans); }

    FftPlans plans {};
};
} // namespace

const FftPlans& prepareFftPlans()
{
    static const PlanHolder holder; // initialised once, even with concurrent first calls
    return holder.plans;
}

bool planModelTransforms (FftPlans& plans, unsigned flags)
{
    auto arrays = std::make_unique<PlanningArrays>();
    flags |= FFTW_DESTROY_INPUT;

    plans.forward = fftw_plan_dft_r2c_1d (transformSize, arrays->real, asFftw (arrays->bins), flags);
    plans.inverse = fftw_plan_dft_c2r_1d (transformSize, asFftw (arrays->bins), arrays->real, flags);
    plans.crossoverForward = fftw_plan_dft_r2c_1d (crossoverTransformLength, arrays->real, asFftw (arrays->bins), flags);
    plans.crossoverInverse = fftw_plan_dft_c2r_1d (crossoverTransformLength, asFftw (arrays->bins), arrays->real, flags);

    if (plans.forward != nullptr && plans.inverse != nullptr && plans.crossoverForward != nullptr && plans.crossoverInverse != nullptr)
        return true;

    destroyPlans (plans);
    return false;
}
