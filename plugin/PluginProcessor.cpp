#include "PluginProcessor.h"

#include "ParameterLayout.h"
#include "PluginEditor.h"
#include "Preferences.h"
#include "SavedState.h"
#include "SharedConstants.h"
#include "SmoothedTarget.h"

namespace
{
const juce::Identifier numSolosID { "numSolos" };
constexpr const char* stateType = "Parameters";

// Every parameter's ID.
const juce::StringArray& parameterIDs()
{
    static const auto ids = []
    {
        juce::StringArray all;

        for (const auto& id : ParameterIDs::gains)
            all.add (id);
        for (const auto& id : ParameterIDs::mutes)
            all.add (id);
        for (const auto& id : ParameterIDs::solos)
            all.add (id);

        all.add (ParameterIDs::bypass);
        return all;
    }();

    return ids;
}

// Parameters whose changes the processor follows, in registration order.
juce::StringArray listenedParameterIDs()
{
    juce::StringArray ids;

    for (const auto& id : ParameterIDs::solos)
        ids.add (id);

    ids.add (ParameterIDs::bypass);
    return ids;
}

// The message thread, or a thread that holds the message manager's lock
// (the message thread is then stopped at a message boundary).
bool isMessageThread()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}
} // namespace

BrasqUpmixAudioProcessor::BrasqUpmixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::create5point1(), true))
    , valueTreeState (*this, nullptr, stateType, createParameterLayout())
    , mouseOverTree (IDs::MOUSEOVER)
{
    for (auto* type : { "linkStateIn", "linkStateLR", "linkStateLsRs", "numSolos" })
        valueTreeState.state.appendChild (juce::ValueTree { type }, nullptr);

    for (const auto& id : listenedParameterIDs())
        valueTreeState.addParameterListener (id, this);

    for (size_t i = 0; i < gainValues.size(); ++i)
        gainValues[i] = valueTreeState.getRawParameterValue (ParameterIDs::gains[i]);

    for (size_t i = 0; i < muteValues.size(); ++i)
    {
        muteValues[i] = valueTreeState.getRawParameterValue (ParameterIDs::mutes[i]);
        soloValues[i] = valueTreeState.getRawParameterValue (ParameterIDs::solos[i]);
    }

    bypassValue = valueTreeState.getRawParameterValue (ParameterIDs::bypass);

    preparedOutputChannels.store (getTotalNumOutputChannels());
    mouseOverTree.setProperty (IDs::over, 0, nullptr);
    setLatencySamples (latencySamples);
    prefs = loadOrCreatePreferences();

    soloCountTimer.onTick = [this]
    { publishPendingSoloCount(); };
    soloCountTimer.startTimerHz (10);

    preferencesReload.onCall = [this]
    { prefs = loadOrCreatePreferences(); };

    statePropertyChangeCall.onCall = [this]
    { statePropertyChanges.sendSynchronousChangeMessage(); };
}

BrasqUpmixAudioProcessor::~BrasqUpmixAudioProcessor()
{
    soloCountTimer.stopTimer();
    preferencesReload.cancelPendingUpdate();
    statePropertyChangeCall.cancelPendingUpdate();

    for (const auto& id : listenedParameterIDs())
        valueTreeState.removeParameterListener (id, this);
}

juce::AudioProcessorEditor* BrasqUpmixAudioProcessor::createEditor()
{
    prefs = loadOrCreatePreferences();
    return new BrasqUpmixAudioProcessorEditor (*this, prefs, mouseOverTree);
}

//==============================================================================
void BrasqUpmixAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ParameterIDs::bypass)
    {
        wetProportion.store (bypassValue->load() == 0.0f ? 1.0f : 0.0f);
        return;
    }

    soloCountPending.store (true);

    // Inside replaceState the restoring thread already holds both locks. On
    // the message thread the lock is only tried: a restore on the host's
    // thread may hold it while it waits for the lock of the parameter that
    // calls here; the timer publishes the count then. Any other thread
    // leaves it to the timer.
    if (restoringThread.load() == juce::Thread::getCurrentThreadId())
    {
        publishSoloCount();
    }
    else if (isMessageThread())
    {
        const juce::ScopedTryLock lock (stateLock);

        if (lock.isLocked())
            publishSoloCount();
    }
}

int BrasqUpmixAudioProcessor::getNumSolos() const noexcept
{
    int count = 0;

    for (const auto* solo : soloValues)
        count += solo->load() != 0.0f ? 1 : 0;

    return count;
}

void BrasqUpmixAudioProcessor::publishSoloCount()
{
    soloCountPending.store (false);
    valueTreeState.state.setProperty (numSolosID, getNumSolos(), nullptr);
}

void BrasqUpmixAudioProcessor::publishPendingSoloCount()
{
    // Tried, not waited for: a restore in progress publishes the count itself
    // or leaves it pending for the next tick.
    const juce::ScopedTryLock lock (stateLock);

    if (lock.isLocked() && soloCountPending.load())
        publishSoloCount();
}

juce::var BrasqUpmixAudioProcessor::getStateProperty (const juce::Identifier& name)
{
    const juce::ScopedLock lock (stateLock);
    return valueTreeState.state.getProperty (name);
}

void BrasqUpmixAudioProcessor::setStateProperty (const juce::Identifier& name, const juce::var& value)
{
    {
        const juce::ScopedLock lock (stateLock);
        valueTreeState.state.setProperty (name, value, nullptr);
    }

    statePropertyChangeCall.triggerAsyncUpdate();
}

//==============================================================================
void BrasqUpmixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;

    {
        const juce::ScopedLock lock (stateLock);

        if (isMessageThread() && soloCountPending.load())
            publishSoloCount();

        state = valueTreeState.copyState();
    }

    auto xml = state.createXml();

    if (xml == nullptr)
        return;

    // Saved off the message thread with a count the tree has not caught up
    // with: the block still carries the current count.
    if (soloCountPending.load())
        xml->setAttribute (numSolosID, getNumSolos());

    copyXmlToBinary (*xml, destData);
}

void BrasqUpmixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    reloadPreferences();

    // A root of the state's type in any letter case; the tree keeps the case
    // it came with.
    const auto restored = readStateBlock (data, sizeInBytes, stateType, parameterIDs());

    if (! restored.isValid())
        return;

    {
        const juce::ScopedLock lock (stateLock);
        restoringThread.store (juce::Thread::getCurrentThreadId());
        valueTreeState.replaceState (restored);
        restoringThread.store (nullptr);
    }

    // An open editor shows the restored link toggles.
    statePropertyChangeCall.triggerAsyncUpdate();
}

void BrasqUpmixAudioProcessor::reloadPreferences()
{
    if (isMessageThread())
        prefs = loadOrCreatePreferences();
    else
        preferencesReload.triggerAsyncUpdate();
}

//==============================================================================
bool BrasqUpmixAudioProcessor::isSupportedSampleRate (double sampleRate) noexcept
{
    // False for NaN too.
    return sampleRate >= minSampleRate && sampleRate <= maxSampleRate;
}

void BrasqUpmixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Nothing is sized from a rate the audio path cannot run at; what was
    // prepared before stays for the level getters.
    if (! isSupportedSampleRate (sampleRate))
    {
        audioReady.store (false);
        return;
    }

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();

    // The output meters measure only a full upmix; with fewer than six
    // outputs they hold no channel, so their getters report no level without
    // reading the bus layout, which a host may change on another thread.
    const int outputMeterChannels = numOutputs >= 6 ? numOutputs : 0;

    inputPeakTap.prepare (sampleRate, numOutputs, peakFallSeconds, peakWindowSamples);
    inputRmsTap.prepare (sampleRate, numOutputs, rmsFallSeconds, rmsWindowSamples);
    outputPeakTap.prepare (sampleRate, outputMeterChannels, peakFallSeconds, peakWindowSamples);
    outputRmsTap.prepare (sampleRate, outputMeterChannels, rmsFallSeconds, rmsWindowSamples);

    for (auto& smoother : gainSmoothers)
        smoother.reset (sampleRate, gainRampSeconds);

    const float wet = bypassValue->load() == 0.0f ? 1.0f : 0.0f;
    wetProportion.store (wet);
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    stretchChannels = juce::jmax (numInputs, numOutputs);
    stretchBuffer.setSize (stretchChannels, preparedBlockSize);
    upmixProcessor.prepare (sampleRate, preparedBlockSize, numOutputs, wet);

    preparedInputs = numInputs;
    preparedOutputChannels.store (numOutputs);
    audioReady.store (true);
    prepared.store (true);
}

void BrasqUpmixAudioProcessor::releaseResources()
{
    // The host may change the layout or the block size before it prepares
    // again; until then the audio path plays silence.
    audioReady.store (false);
}

void BrasqUpmixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer, false);
}

void BrasqUpmixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The whole path keeps running underneath, so the host's bypass switches
    // both ways in time and without a click.
    processAudio (buffer, true);
}

void BrasqUpmixAudioProcessor::processAudio (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (! audioReady.load())
    {
        buffer.clear();
        return;
    }

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();

    // A bus switched on or off while active (some hosts do): every buffer
    // and mixer was sized for the prepared layout, so silence until the host
    // prepares again.
    if (numInputs != preparedInputs || numOutputs != preparedOutputChannels.load())
    {
        buffer.clear();
        return;
    }

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Outputs that no input shares hold whatever the host left in them.
    for (int ch = numInputs; ch < juce::jmin (numOutputs, numChannels); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numOutputs < 6 || numChannels < 6)
        return;

    // Channels past the six of 5.1 are no output of the upmix.
    for (int ch = 6; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    // A transport that moved backwards, or further ahead than the last block
    // played, restarts the upmix from silence, with the block faded in to
    // avoid a click. A block of no samples at its expected place changes
    // nothing.
    double position = 0.0;

    if (auto* playHead = getPlayHead())
        if (const auto info = playHead->getPosition())
            if (const auto samples = info->getTimeInSamples())
                position = static_cast<double> (*samples);

    // Before any block has played, the first one is measured by its own length.
    const int expectedAdvance = lastBlockLength >= 0 ? lastBlockLength : numSamples;
    const bool jumped = position < lastTimeInSamples || position > lastTimeInSamples + expectedAdvance;

    if (jumped)
    {
        buffer.applyGainRamp (0, numSamples, 0.0f, 1.0f);
        upmixProcessor.clearBuffers();
    }

    if (jumped || numSamples > 0)
    {
        lastTimeInSamples = position;
        lastBlockLength = numSamples;
    }

    auto gainFor = [this] (size_t index)
    { return juce::Decibels::decibelsToGain (gainValues[index]->load()); };

    setSmoothedTarget (gainSmoothers[0], gainFor (0));
    setSmoothedTarget (gainSmoothers[1], gainFor (1));

    std::array<bool, 6> soloed {};

    for (size_t k = 0; k < 6; ++k)
        soloed[k] = soloValues[k]->load() != 0.0f;

    const bool anySolo = std::find (soloed.begin(), soloed.end(), true) != soloed.end();

    for (size_t k = 0; k < 6; ++k)
    {
        const bool muted = muteValues[k]->load() != 0.0f;
        const bool audible = ! muted && (! anySolo || soloed[k]);
        setSmoothedTarget (gainSmoothers[k + 2], audible ? gainFor (k + 2) : 0.0f);
    }

    upmixProcessor.dryWet.setWetMixProportion (wetProportion.load());
    upmixProcessor.hostBypass.setBypassed (hostBypassed);

    if (numSamples <= preparedBlockSize)
    {
        processStretch (buffer, numInputs);
        return;
    }

    // Longer than prepared: in prepared-size stretches, as if the host had
    // sent those.
    const int channels = juce::jmin (numChannels, stretchChannels);

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, numSamples - start);
        stretchBuffer.setSize (channels, length, false, false, true); // within its allocation

        for (int ch = 0; ch < channels; ++ch)
            stretchBuffer.copyFrom (ch, 0, buffer, ch, start, length);

        processStretch (stretchBuffer, numInputs);

        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, start, stretchBuffer, ch, 0, length);
    }
}

void BrasqUpmixAudioProcessor::processStretch (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int numSamples = buffer.getNumSamples();

    upmixProcessor.hostBypass.pushInput (buffer, numInputs, numSamples);

    gainSmoothers[0].applyGain (buffer.getWritePointer (0), numSamples);
    gainSmoothers[1].applyGain (buffer.getWritePointer (1), numSamples);

    for (auto* tap : { &inputPeakTap, &inputRmsTap })
    {
        tap->advance (numSamples);
        tap->push (buffer);
    }

    // The mixer holds as many channels as there are outputs.
    const auto mixerChannels = static_cast<size_t> (juce::jmin (buffer.getNumChannels(), upmixProcessor.getNumMixerChannels()));
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, mixerChannels).getSubBlock (0, (size_t) numSamples);

    upmixProcessor.pushDrySamples (block);
    upmixProcessor.process (buffer, numSamples);
    upmixProcessor.dryWet.mixWetSamples (block);

    for (size_t k = 0; k < 6; ++k)
        gainSmoothers[k + 2].applyGain (buffer.getWritePointer ((int) k), numSamples);

    upmixProcessor.hostBypass.mix (buffer, numSamples);

    for (auto* tap : { &outputPeakTap, &outputRmsTap })
    {
        tap->advance (numSamples);
        tap->push (buffer);
    }
}

//==============================================================================
float BrasqUpmixAudioProcessor::getInputPeakLevel (int channel)
{
    if (! prepared.load())
        return MeterTap::noLevel;

    return inputPeakTap.readLevel (channel, peakWindowSamples, MeterTap::Measure::peak);
}

float BrasqUpmixAudioProcessor::getInputRmsLevel (int channel)
{
    if (! prepared.load())
        return MeterTap::noLevel;

    return inputRmsTap.readLevel (channel, rmsWindowSamples, MeterTap::Measure::rms);
}

float BrasqUpmixAudioProcessor::getPeakLevel (int channel)
{
    if (! prepared.load())
        return MeterTap::noLevel;

    return outputPeakTap.readLevel (channel, peakWindowSamples, MeterTap::Measure::peak);
}

float BrasqUpmixAudioProcessor::getRmsLevel (int channel)
{
    if (! prepared.load())
        return MeterTap::noLevel;

    return outputRmsTap.readLevel (channel, rmsWindowSamples, MeterTap::Measure::rms);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrasqUpmixAudioProcessor();
}
