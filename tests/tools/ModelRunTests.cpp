// Runs the command-line model runner as a separate process.

#include "codegen_template.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Holds the runner's exit code (-1 when the process did not exit normally) and everything it wrote
// to standard error.
struct ToolResult
{
    int exitCode;
    std::string errors;
};

// Reads the whole file as text; a file that cannot be opened yields an empty string.
std::string readText (const std::string& path)
{
    std::ifstream in (path);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

class ModelRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern becomes the created
        // directory's path. A null result fails SetUp fatally, and the test body is then not run.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumeno_model_run_XXXXXX").string();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        dir = pattern;
    }

    // Removes the directory together with every file the test or the runner wrote into it.
    void TearDown() override { std::filesystem::remove_all (dir); }

    std::string path (const std::string& name) const { return dir + "/" + name; }

    void writeBytes (const std::string& name, const void* data, std::size_t size) const
    {
        std::ofstream out (path (name), std::ios::binary);
        out.write (static_cast<const char*> (data), static_cast<std::streamsize> (size));
    }

    ToolResult run (const std::string& args) const
    {
        const std::string errorsFile = path ("stderr.txt");
        // The arguments are pasted into a shell command verbatim, so callers must single-quote
        // their paths. Standard error goes to a file in the test directory so that failures can
        // print it.
        const int status = std::system ((std::string (LUMENO_MODEL_RUN) + " " + args + " 2> '" + errorsFile + "'").c_str());
        // std::system returns a wait status. It is decoded here, and a run ended by a signal
        // reports -1.
        return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, readText (errorsFile) };
    }

    std::string dir;
};
} // namespace

// The tool's output is the model's, bit for bit: frames padded with zeros,
// resets before the given frames, channels interleaved Lf, Rf, C, LFE, Ls, Rs.
TEST_F (ModelRun, OutputMatchesTheModelSteppedInProcess)
{
    // Three full frames plus 500 samples, so the fourth frame is partly input and partly zero
    // padding. Samples are stored interleaved left, right.
    constexpr int samples = 3 * modelFrameSize + 500;
    std::vector<double> input (2 * samples);
    for (int n = 0; n < samples; ++n)
    {
        input[2 * n] = 0.5 * std::sin (0.05 * n) + 0.2 * std::sin (0.003 * n);
        input[2 * n + 1] = 0.4 * std::sin (0.071 * n + 1.0);
    }
    writeBytes ("in.f64", input.data(), input.size() * sizeof (double));

    // Asks the runner to reset the model before frame 2 (counting from 0); the in-process run
    // below does the same.
    const ToolResult result = run ("--reset-before=2 '" + path ("in.f64") + "' '" + path ("out.f64") + "'");
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    auto model = std::make_unique<UpmixModel>();
    // The reference run resets once after initialisation and again before frame 2, matching the
    // tool's order.
    model->codegen_template_initialize();
    model->reset();
    std::vector<double> expected;
    for (int frame = 0; frame < 4; ++frame)
    {
        if (frame == 2)
            model->reset();
        for (int n = 0; n < modelFrameSize; ++n)
        {
            const int sample = frame * modelFrameSize + n;
            // Samples past the end of the input read as 0.0, matching the tool's padding of the
            // last frame.
            model->rtU_InL[n] = sample < samples ? input[2 * sample] : 0.0;
            model->rtU_InR[n] = sample < samples ? input[2 * sample + 1] : 0.0;
        }
        model->step (model->rtM_.dwork, model->rtM_.instP);
        // Interleaves sample by sample in the order Lf, Rf, C, LFE, Ls, Rs, the layout the output
        // file is compared against.
        for (int n = 0; n < modelFrameSize; ++n)
            for (const double* channel : { model->rtY_OutLf, model->rtY_OutRf, model->rtY_OutC, model->rtY_OutLFE, model->rtY_OutLs, model->rtY_OutRs })
                expected.push_back (channel[n]);
    }

    std::ifstream out (path ("out.f64"), std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char> (out), std::istreambuf_iterator<char>() };
    ASSERT_EQ (bytes.size(), expected.size() * sizeof (double));
    // memcmp demands bit identity, not closeness, so any difference in arithmetic order shows up
    // here.
    EXPECT_EQ (std::memcmp (bytes.data(), expected.data(), bytes.size()), 0);
}

TEST_F (ModelRun, BadInputFailsWithAMessage)
{
    // 17 bytes is not a multiple of the 16 bytes in one stereo float64 frame. The empty file is
    // valid input, so the later cases fail only on the argument under test.
    const char oddBytes[17] = {};
    writeBytes ("odd.f64", oddBytes, sizeof oddBytes);
    writeBytes ("empty.f64", oddBytes, 0);

    struct Case
    {
        std::string args, message;
    };
    const Case cases[] = {
        { "'" + path ("missing.f64") + "' '" + path ("out.f64") + "'", "no such file" },
        { "'" + path ("odd.f64") + "' '" + path ("out.f64") + "'", "not a whole number of stereo float64 samples" },
        { "--frobnicate '" + path ("empty.f64") + "' '" + path ("out.f64") + "'", "unknown option '--frobnicate'" },
        { "--reset-before=1,x '" + path ("empty.f64") + "' '" + path ("out.f64") + "'", "bad frame list" },
        { "'" + path ("empty.f64") + "'", "expected an input and an output file" },
        { "'" + path ("empty.f64") + "' '" + path ("no/such/dir/out.f64") + "'", "cannot open output file" },
    };
    // Every bad invocation must exit with a non-zero code and name its cause on standard error;
    // the arguments are printed on failure.
    for (const auto& c : cases)
    {
        const ToolResult result = run (c.args);
        EXPECT_NE (result.exitCode, 0) << c.args;
        EXPECT_NE (result.errors.find (c.message), std::string::npos) << c.args << "\n"
                                                                      << result.errors;
    }
}
