// The model's vectorised loops come in two forms: the baseline one, built for
// plain x86-64 (two doubles per SSE2 instruction), and one built for AVX2
// (four doubles per instruction), chosen per call by what the processor can
// run. Both forms are the same source code, compiled twice: every value is
// computed by the same operations in the same order (no fused multiply-adds,
// which AVX2 does not include), so both give bit-identical results.
//
// A loop body is written once as an always-inline function, wrapped in its
// two forms and called through the dispatch:
//
//     LUMENO_VECTOR_BODY void sumBody (const double* x, double* y) { ... }
//     LUMENO_VECTOR_FORMS (sum, (const double* x, double* y), (x, y))
//     ...
//     LUMENO_DISPATCH (sum, x, y);

#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMENO_HAS_AVX2_FORM 1
#define LUMENO_AVX2 __attribute__ ((target ("avx2")))
#else
#define LUMENO_HAS_AVX2_FORM 0
#define LUMENO_AVX2
#endif

#define LUMENO_VECTOR_BODY [[gnu::always_inline]] inline

// True when the AVX2 forms run: the processor has AVX2 and the baseline has
// not been asked for. Cheap: it reads flags set up when the program starts.
bool useAvx2Forms() noexcept;

// Makes every step use the baseline forms (true) or the best the processor
// runs (false, the default). For tests that compare the two forms.
void restrictToBaselineForms (bool restrict) noexcept;

#if LUMENO_HAS_AVX2_FORM
#define LUMENO_VECTOR_FORMS(name, parameters, arguments)     \
    void name##Baseline parameters { name##Body arguments; } \
    LUMENO_AVX2 void name##Avx2 parameters { name##Body arguments; }
#define LUMENO_DISPATCH(name, ...) (useAvx2Forms() ? name##Avx2 (__VA_ARGS__) : name##Baseline (__VA_ARGS__))
#else
#define LUMENO_VECTOR_FORMS(name, parameters, arguments) \
    void name##Baseline parameters { name##Body arguments; }
#define LUMENO_DISPATCH(name, ...) name##Baseline (__VA_ARGS__)
#endif
