// The model's vectorised loops come in three forms: the baseline one, built
// for plain x86-64 (two doubles per SSE2 instruction), one built for AVX2 (four
// per instruction) and one for AVX-512 (eight), chosen per call by what the
// processor can run. All forms are the same source code, compiled three
// times: every value is computed by the same operations in the same order
// (the model is built without contraction into fused multiply-adds), so all
// give bit-identical results.
//
// A loop body is written once as an always-inline function, wrapped in its
// forms and called through the dispatch:
//
//     LUMENO_VECTOR_BODY void sumBody (const double* x, double* y) { ... }
//     LUMENO_VECTOR_FORMS (sum, (const double* x, double* y), (x, y))
//     ...
//     LUMENO_DISPATCH (sum, x, y);

#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUMENO_HAS_WIDE_FORMS 1
#define LUMENO_AVX2 __attribute__ ((target ("avx2")))
#define LUMENO_AVX512 __attribute__ ((target ("avx512f,prefer-vector-width=512")))
#else
#define LUMENO_HAS_WIDE_FORMS 0
#endif

#define LUMENO_VECTOR_BODY [[gnu::always_inline]] inline

enum class VectorForm
{
    baseline,
    avx2,
    avx512
};

// The form that runs: the widest the processor has, unless limited. Cheap: it
// reads flags set up when the program starts.
VectorForm vectorForm() noexcept;

// Caps the forms that run at `widest` (VectorForm::avx512, the default, lets
// the processor decide). For tests and benchmarks that compare the forms.
void limitVectorForms (VectorForm widest) noexcept;

#if LUMENO_HAS_WIDE_FORMS
#define LUMENO_VECTOR_FORMS(name, parameters, arguments)             \
    void name##Baseline parameters { name##Body arguments; }         \
    LUMENO_AVX2 void name##Avx2 parameters { name##Body arguments; } \
    LUMENO_AVX512 void name##Avx512 parameters { name##Body arguments; }
#define LUMENO_DISPATCH(name, ...)        \
    switch (vectorForm())                 \
    {                                     \
        case VectorForm::avx512:          \
            name##Avx512 (__VA_ARGS__);   \
            break;                        \
        case VectorForm::avx2:            \
            name##Avx2 (__VA_ARGS__);     \
            break;                        \
        default:                          \
            name##Baseline (__VA_ARGS__); \
            break;                        \
    }
#else
#define LUMENO_VECTOR_FORMS(name, parameters, arguments) \
    void name##Baseline parameters { name##Body arguments; }
#define LUMENO_DISPATCH(name, ...) name##Baseline (__VA_ARGS__)
#endif
