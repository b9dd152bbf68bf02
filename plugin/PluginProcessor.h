// The audio processor that the host drives: stereo in, 5.1 out, 21
// parameters, the frame adapter around the upmix model, gains with mute and
// solo, the bypass crossfade and the level meters that the editor reads.

#pragma once

#include "LevelMeters.h"
#include "UpmixProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

class BrasqUpmixAudioProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Constant latency reported to the host, whatever the rate or block size.
    static constexpr int latencySamples = 8192;
    static constexpr double gainRampSeconds = 0.18;

    // Sample rates the audio path runs at: the model, the gain ramps and the
    // meter rings are sized from the rate. At any other rate, and before
    // such a rate is prepared, the plug-in outputs silence.
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;
    static bool isSupportedSampleRate (double sampleRate) noexcept;

    BrasqUpmixAudioProcessor();
    ~BrasqUpmixAudioProcessor() override;

    const juce::String getName() const override { return "Lumeno"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // The host's own bypass: the input comes out delayed by the reported
    // latency, untouched, on the outputs that share its channels; the other
    // outputs are silent.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Level getters for the editor, in dB: -100 for silence, -61 when no level
    // is available (also for a window holding a non-finite sample). Message
    // thread only; safe while the host re-prepares on another thread.
    float getInputPeakLevel (int channel);
    float getInputRmsLevel (int channel);
    float getPeakLevel (int channel);
    float getRmsLevel (int channel);

    // The preferences tree (shared with the editor window, which writes its
    // scale into it) and the UI state tree holding the help index "over".
    // Both belong to the message thread.
    juce::ValueTree& getPrefs() noexcept { return prefs; }
    juce::ValueTree& getMouseOverTree() noexcept { return mouseOverTree; }

    // A property of the state tree's root (the strips' link toggles), read
    // and written under the state lock: the host may replace or copy the
    // tree on its own thread at the same time. Message thread only.
    juce::var getStateProperty (const juce::Identifier& name);
    void setStateProperty (const juce::Identifier& name, const juce::var& value);

    // Tells its listeners on the message thread that properties of the state
    // tree's root may have changed: after setStateProperty, and after a
    // restore on whichever thread the host restores.
    juce::ChangeBroadcaster& getStatePropertyChanges() noexcept { return statePropertyChanges; }

    // Output channels of the layout the audio path was last prepared for
    // (the constructor's layout before that). Any thread; the live bus
    // layout may be changing on the host's thread meanwhile.
    int getPreparedOutputChannels() const noexcept { return preparedOutputChannels.load(); }

    // Number of Solo parameters switched on.
    int getNumSolos() const noexcept;

    // The frame adapter, for tests that reach into the audio path.
    UpmixProcessor& getUpmixProcessor() noexcept { return upmixProcessor; }

    juce::AudioProcessorValueTreeState valueTreeState;

private:
    void processAudio (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;
    // One stretch of at most preparedBlockSize samples, from the input gains
    // to the output meters.
    void processStretch (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;

    // Writes the solo count into the state tree's "numSolos" when a change
    // made elsewhere is still waiting. Message thread only.
    void publishPendingSoloCount();
    // Caller holds stateLock, on the message thread or inside replaceState.
    void publishSoloCount();

    // Reloads the preferences tree on the message thread, now or soon.
    void reloadPreferences();

    // Runs a callback on the message thread at a fixed rate.
    struct PollTimer : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    };

    // Runs a callback on the message thread once after any thread asks.
    struct MessageThreadCall : juce::AsyncUpdater
    {
        std::function<void()> onCall;
        void handleAsyncUpdate() override { onCall(); }
    };

    juce::ValueTree prefs;
    juce::ValueTree mouseOverTree;
    std::atomic<bool> prepared { false };
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 8> gainSmoothers;
    // Sized by prepareToPlay, fed by processBlock, read by the level getters;
    // each tap's comment says which thread owns which part.
    MeterTap inputPeakTap, inputRmsTap, outputPeakTap, outputRmsTap;
    const int peakWindowSamples = 50;
    const int rmsWindowSamples = 14400;
    const double peakFallSeconds = 0.7;
    const double rmsFallSeconds = 0.7;
    UpmixProcessor upmixProcessor;
    double lastTimeInSamples = 0.0;
    int lastBlockLength = -1; // of the last block that moved the transport; -1 before the first

    // The audio path runs only between prepareToPlay and releaseResources;
    // `prepared` stays set for the level getters.
    std::atomic<bool> audioReady { false };
    int preparedInputs = 0;
    std::atomic<int> preparedOutputChannels { 0 }; // also read by the editor
    int preparedBlockSize = 1;
    int stretchChannels = 0;
    juce::AudioBuffer<float> stretchBuffer; // one stretch of a longer block

    // Raw parameter values, looked up once so the audio thread never
    // searches by name.
    std::array<std::atomic<float>*, 8> gainValues {};
    std::array<std::atomic<float>*, 6> muteValues {};
    std::array<std::atomic<float>*, 6> soloValues {};
    std::atomic<float>* bypassValue = nullptr;

    // Wet proportion chosen by "Bypass"; processBlock hands it to the mixer,
    // which is only ever touched by the audio thread while processing.
    std::atomic<float> wetProportion { 1.0f };

    // Who may touch the state tree (valueTreeState.state): the value-tree
    // state writes it under its own lock (its timer on the message thread,
    // copyState and replaceState on whichever thread saves or restores).
    // Everything this class does with the tree happens under stateLock:
    // saving and restoring on the host's thread, and "numSolos" and the link
    // toggles written on the message thread, or by parameterChanged while
    // replaceState runs on the restoring thread (then both locks are held).
    // Any other thread (automation on the audio thread) never touches the
    // tree: it raises soloCountPending, and the message thread's timer
    // publishes the count. The audio thread takes no lock.
    juce::CriticalSection stateLock;
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };

    // Set when a Solo changed and "numSolos" in the state tree has not caught
    // up yet. The count itself is always taken from the six Solo values, so
    // it cannot drift from them.
    std::atomic<bool> soloCountPending { false };
    PollTimer soloCountTimer;

    // A restore on a thread other than the message thread hands the reload
    // of the preferences over to the message thread, which owns prefs.
    MessageThreadCall preferencesReload;

    // Listeners join and leave on the message thread; any thread may ask for
    // them to be told, which happens on the message thread.
    juce::ChangeBroadcaster statePropertyChanges;
    MessageThreadCall statePropertyChangeCall;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasqUpmixAudioProcessor)
};
