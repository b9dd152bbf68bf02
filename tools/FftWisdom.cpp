// Plans the model's transforms with FFTW's patient planner, which times the
// candidate algorithms, and writes the resulting wisdom as the source file
// model/FftWisdom.cpp to standard output. Run it on an idle machine of the
// kind the model runs on, after a change of the FFTW package:
//   lumeno_fft_wisdom > model/FftWisdom.cpp

#include "FftPlans.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
const char* const usage = "usage: lumeno_fft_wisdom > model/FftWisdom.cpp\n"
                          "  plan the model's transforms patiently (this takes a while) and write\n"
                          "  the wisdom as the source file model/FftWisdom.cpp to standard output\n";
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0))
    {
        std::fputs (usage, stdout);
        return 0;
    }

    if (argc > 1)
    {
        std::fprintf (stderr, "lumeno_fft_wisdom: unexpected argument '%s': the tool takes none\n%s", argv[1], usage);
        return 2;
    }

    fftw_forget_wisdom();

    FftPlans plans {};
    if (! planModelTransforms (plans, FFTW_PATIENT))
    {
        std::fprintf (stderr, "lumeno_fft_wisdom: FFTW made no plan\n");
        return 1;
    }

    char* wisdom = fftw_export_wisdom_to_string();
    std::printf ("// Made by tools/lumeno_fft_wisdom: FFTW's patient plans for the model's\n"
                 "// transforms on this kind of machine (see FftWisdom.h).\n\n"
                 "#include \"FftWisdom.h\"\n\n"
                 "const char* const storedFftWisdom = R\"wisdom(%s)wisdom\";\n",
                 wisdom);
    std::free (wisdom);

    for (fftw_plan plan : { plans.forward, plans.inverse, plans.crossoverForward, plans.crossoverInverse })
        fftw_destroy_plan (plan);
    return 0;
}
