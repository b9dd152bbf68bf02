// Drives the built Lumeno.vst3 through IComponent and IAudioProcessor in call
// sequences that hosts have shipped although VST3 forbids them: an output bus
// switched on while active followed by a longer block, and blocks longer than
// the maximum given to setupProcessing. Neither may crash the host or reach
// memory outside the buffers; the plug-in plays silence until it can run.

#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int inputChannels = 2;
constexpr int outputChannels = 6;
// The upmix lags the input by 8466 samples.
constexpr int upmixDelay = 8466;

// One plug-in instance as a host holds it: the component and its audio
// processor, with one stereo input and one 5.1 output bus of host memory.
class Vst3Instance
{
public:
    explicit Vst3Instance (IPluginFactory* factory)
    {
        for (int32 i = 0; factory != nullptr && i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, "Audio Module Class") == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }

        if (component == nullptr || component->initialize (nullptr) != kResultOk
            || component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) != kResultOk)
        {
            ADD_FAILURE() << "no audio component";
            return;
        }

        // Hosts switch on the buses they connect.
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    }

    ~Vst3Instance()
    {
        if (processor != nullptr)
            processor->release();

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool ready() const { return processor != nullptr; }

    tresult setupProcessing (int32 maximumBlockSize)
    {
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximumBlockSize, sampleRate };
        return processor->setupProcessing (setup);
    }

    tresult activateOutput (bool active) { return component->activateBus (Vst::kAudio, Vst::kOutput, 0, active); }

    tresult setActive (bool active)
    {
        const auto result = component->setActive (active);
        processor->setProcessing (active);
        return result;
    }

    // One block of noise in; the outputs start out holding garbage, as host
    // memory may. Returns the output bus's channels.
    const std::vector<std::vector<float>>& process (int32 numSamples)
    {
        for (auto* channels : { &inputs, &outputs })
            for (auto& channel : *channels)
                channel.assign ((size_t) numSamples, 0.25f);

        for (auto& channel : inputs)
            for (auto& sample : channel)
                sample = noise (random);

        std::vector<float*> inputPointers, outputPointers;

        for (auto& channel : inputs)
            inputPointers.push_back (channel.data());

        for (auto& channel : outputs)
            outputPointers.push_back (channel.data());

        Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = inputChannels;
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.numChannels = outputChannels;
        outputBus.channelBuffers32 = outputPointers.data();

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        EXPECT_EQ (processor->process (data), kResultTrue);
        return outputs;
    }

    // Plays noise until the upmix has reached every output.
    void warmUp (int32 blockSize)
    {
        for (int done = 0; done < upmixDelay + 4 * blockSize; done += blockSize)
            process (blockSize);
    }

private:
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    std::vector<std::vector<float>> inputs = std::vector<std::vector<float>> (inputChannels);
    std::vector<std::vector<float>> outputs = std::vector<std::vector<float>> (outputChannels);
    std::mt19937 random { 18 };
    std::uniform_real_distribution<float> noise { -0.25f, 0.25f };
};

bool isSilent (const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        if (std::any_of (channel.begin(), channel.end(), [] (float sample)
                         { return sample != 0.0f; }))
            return false;

    return true;
}

bool isUpmixed (const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        if (std::none_of (channel.begin(), channel.end(), [] (float sample)
                          { return std::isfinite (sample) && sample != 0.0f && sample != 0.25f; }))
            return false;

    return true;
}

class Vst3HostSequence : public testing::Test
{
protected:
    static void SetUpTestSuite() { module = std::make_unique<Vst3Module> (LUMENO_VST3_BINARY); }
    static void TearDownTestSuite() { module.reset(); }

    static inline std::unique_ptr<Vst3Module> module;
};
} // namespace

// The output bus starts switched off and is switched on while active, then
// the host sets up a larger maximum, still active, and sends a block of it.
// The audio path was prepared for two channels and 512 samples: it plays
// silence until the host activates it again, and then upmixes.
TEST_F (Vst3HostSequence, OutputBusSwitchedOnWhileActiveThenLongerBlock)
{
    Vst3Instance instance (module->factory());
    ASSERT_TRUE (instance.ready());

    EXPECT_EQ (instance.activateOutput (false), kResultTrue);
    EXPECT_EQ (instance.setupProcessing (512), kResultTrue);
    EXPECT_EQ (instance.setActive (true), kResultOk);
    instance.activateOutput (true);
    EXPECT_EQ (instance.setupProcessing (1024), kResultTrue);

    for (int block = 0; block < 4; ++block)
        EXPECT_TRUE (isSilent (instance.process (1024))) << "block " << block;

    EXPECT_EQ (instance.setActive (false), kResultOk);
    EXPECT_EQ (instance.setActive (true), kResultOk);
    instance.warmUp (1024);
    EXPECT_TRUE (isUpmixed (instance.process (1024)));
}

// Set up for 512 samples: a block of up to 512 is upmixed; any longer one
// leaves silence in the outputs and processes nothing, so the next block
// within the maximum plays on. Then blocks of random length up to 4096.
TEST_F (Vst3HostSequence, BlocksLongerThanTheSetUpMaximumAreSilenced)
{
    Vst3Instance instance (module->factory());
    ASSERT_TRUE (instance.ready());
    ASSERT_EQ (instance.setupProcessing (512), kResultTrue);
    ASSERT_EQ (instance.setActive (true), kResultOk);
    instance.warmUp (512);

    struct Case
    {
        int32 numSamples;
        bool processed;
    };

    const Case cases[] = { { 512, true }, { 513, false }, { 100, true }, { 4096, false }, { 512, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numSamples);
        const auto& outputs = instance.process (c.numSamples);
        EXPECT_EQ (isUpmixed (outputs), c.processed);
        EXPECT_EQ (isSilent (outputs), ! c.processed);
    }

    std::mt19937 random (4096);

    for (int block = 0; block < 40; ++block)
    {
        const auto numSamples = (int32) std::uniform_int_distribution<> (1, 4096) (random);
        const auto& outputs = instance.process (numSamples);

        if (numSamples > 512)
            ASSERT_TRUE (isSilent (outputs)) << numSamples << " samples";
    }
}
