// lumeno_model_run: runs the upmix model alone over a file of samples, for
// golden-file tests and for comparing the model with other implementations.
//
// Input: raw little-endian float64, interleaved stereo (L, R). Output: raw
// little-endian float64, interleaved six channels (Lf, Rf, C, LFE, Ls, Rs),
// one 1024-sample frame per input frame; a short last input frame is padded
// with zeros. The model is initialised and reset first, as the processor
// does before it plays.

#include "codegen_template.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr const char* toolName = "lumeno_model_run";
// Bad arguments exit with 2 and file or model failures with 1, so scripts can tell the two apart.
constexpr int exitUsage = 2;
constexpr int exitFailure = 1;
constexpr std::size_t bytesPerValue = 8;
// Sixteen bytes per stereo sample: one float64 for L, then one for R.
constexpr std::size_t bytesPerStereoSample = 2 * bytesPerValue;

// Takes the stream so that --help prints to stdout and usage errors print to stderr.
void printUsage (std::FILE* to)
{
    std::fprintf (to,
                  "usage: %s [--reset-before=FRAME[,FRAME...]]... INPUT OUTPUT\n"
                  "  INPUT   raw little-endian float64 stereo, interleaved L R\n"
                  "  OUTPUT  raw little-endian float64, interleaved Lf Rf C LFE Ls Rs\n"
                  "  --reset-before=FRAME  reset the model before stepping frame FRAME (0-based)\n",
                  toolName);
}

// Returns its code so that main can write return fail (...) in one step.
int fail (int code, const std::string& message)
{
    std::fprintf (stderr, "%s: %s\n", toolName, message.c_str());
    return code;
}

// Byte i fills bits 8i to 8i+7, so byte 0 is least significant whatever the host's byte order.
// memcpy then reinterprets the 64-bit pattern as a double.
double decodeLittleEndian (const unsigned char* bytes)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < bytesPerValue; ++i)
        bits |= static_cast<std::uint64_t> (bytes[i]) << (8 * i);
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// This is the inverse of decodeLittleEndian, writing the least significant byte first.
void encodeLittleEndian (double value, unsigned char* bytes)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < bytesPerValue; ++i)
        bytes[i] = static_cast<unsigned char> (bits >> (8 * i));
}

// Adds the frame indices of a comma-separated list; false on anything that is
// not a non-negative decimal number.
bool parseFrameList (const std::string& list, std::set<long long>& frames)
{
    std::size_t start = 0;
    while (true)
    {
        const std::size_t comma = list.find (',', start);
        const std::string item = list.substr (start, comma == std::string::npos ? std::string::npos : comma - start);
        // This rejects empty items (as from "", "3," or "1,,2"), signs and spaces. For example,
        // "0,5" adds 0 and 5, while "-1" fails.
        if (item.empty() || item.find_first_not_of ("0123456789") != std::string::npos)
            return false;

        errno = 0;
        const long long frame = std::strtoll (item.c_str(), nullptr, 10);
        // Digit strings beyond the long long range, such as twenty nines, set ERANGE and are
        // refused.
        if (errno == ERANGE)
            return false;
        // The set silently merges repeated frames.
        frames.insert (frame);

        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}
} // namespace

int main (int argc, char** argv)
{
    const std::string resetOption = "--reset-before=";
    std::set<long long> resetFrames;
    std::vector<std::string> paths;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
        {
            printUsage (stdout);
            return 0;
        }
        // Options may sit anywhere among the paths, and repeated --reset-before options add to one
        // set.
        if (arg.compare (0, resetOption.size(), resetOption) == 0)
        {
            if (! parseFrameList (arg.substr (resetOption.size()), resetFrames))
                return fail (exitUsage, "bad frame list in '" + arg + "': expected non-negative frame indices separated by commas");
            continue;
        }
        // The size check lets a lone "-" through as a path rather than an option.
        if (arg.size() > 1 && arg[0] == '-')
        {
            printUsage (stderr);
            return fail (exitUsage, "unknown option '" + arg + "'");
        }
        paths.push_back (arg);
    }

    if (paths.size() != 2)
    {
        printUsage (stderr);
        return fail (exitUsage, "expected an input and an output file");
    }

    struct stat inputStatus
    {
    };
    // stat is used only to report a missing file clearly. Other stat failures fall through to the
    // open check below.
    if (stat (paths[0].c_str(), &inputStatus) != 0 && errno == ENOENT)
        return fail (exitFailure, "no such file: '" + paths[0] + "'");

    std::ifstream in (paths[0], std::ios::binary);
    if (! in)
        return fail (exitFailure, "cannot open input file '" + paths[0] + "'");
    const std::vector<unsigned char> input ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return fail (exitFailure, "cannot read input file '" + paths[0] + "'");

    // For example, a 40-byte file fails because 40 % 16 = 8.
    if (input.size() % bytesPerStereoSample != 0)
        return fail (exitFailure,
                     "input file '" + paths[0] + "' has " + std::to_string (input.size())
                         + " bytes, not a whole number of stereo float64 samples (16 bytes each)");

    // The output is opened and truncated only after the input has passed its checks, so a bad
    // input leaves an existing output file untouched.
    std::ofstream out (paths[1], std::ios::binary | std::ios::trunc);
    if (! out)
        return fail (exitFailure, "cannot open output file '" + paths[1] + "'");

    auto model = std::make_unique<UpmixModel>();
    model->codegen_template_initialize();
    model->reset();

    const std::size_t samples = input.size() / bytesPerStereoSample;
    // This is a ceiling division. With 1024-sample frames, 2500 samples give 3 frames, the last
    // padded with 572 real samples and 452 zeros. An empty input gives 0 frames and an empty
    // output.
    const std::size_t frames = (samples + modelFrameSize - 1) / modelFrameSize;
    // The order of these pointers fixes the interleaved channel order Lf, Rf, C, LFE, Ls, Rs.
    const double* outputs[6] = { model->rtY_OutLf, model->rtY_OutRf, model->rtY_OutC, model->rtY_OutLFE, model->rtY_OutLs, model->rtY_OutRs };
    std::vector<unsigned char> frameBytes (6 * modelFrameSize * bytesPerValue);

    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        // The reset happens before the listed frame is stepped. Listed frames at or beyond the
        // frame count never trigger.
        if (resetFrames.count (static_cast<long long> (frame)) != 0)
            model->reset();

        for (int n = 0; n < modelFrameSize; ++n)
        {
            const std::size_t sample = frame * modelFrameSize + static_cast<std::size_t> (n);
            const bool present = sample < samples;
            model->rtU_InL[n] = present ? decodeLittleEndian (&input[sample * bytesPerStereoSample]) : 0.0;
            model->rtU_InR[n] = present ? decodeLittleEndian (&input[sample * bytesPerStereoSample + bytesPerValue]) : 0.0;
        }

        model->step (model->rtM_.dwork, model->rtM_.instP);

        for (int n = 0; n < modelFrameSize; ++n)
            for (int c = 0; c < 6; ++c)
                encodeLittleEndian (outputs[c][n], &frameBytes[(static_cast<std::size_t> (n) * 6 + c) * bytesPerValue]);

        out.write (reinterpret_cast<const char*> (frameBytes.data()), static_cast<std::streamsize> (frameBytes.size()));
    }

    // close flushes the stream. The stream's sticky failure state means a write error on any
    // earlier frame is also caught here.
    out.close();
    if (! out)
        return fail (exitFailure, "cannot write output file '" + paths[1] + "'");

    return 0;
}
