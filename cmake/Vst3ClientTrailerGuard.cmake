# JUCE 7.0.5's VST3 client strips its "JUCEPrivateData" trailer from a
# restored state by subtracting the trailer's size field from the block size
# unchecked: a project whose state merely ends like a trailer, with a size
# field that does not fit inside the block, makes the client read far outside
# the block and crash the host while the project loads.
#
# lumeno_guard_vst3_client_trailer() mends that with the least change: at
# configure time it copies the client's one wrapper source,
# juce_VST3_Wrapper.cpp, from the JUCE installation into the build tree, adds
# a bounds check by one exact substitution, and compiles that copy into the
# VST3 client in place of the installation's client source. A size field
# that does not fit is no trailer: the whole block is the processor's state,
# so a real state followed by a damaged trailer still restores. Blocks with a
# valid trailer restore exactly as before. The JUCE installation is never
# changed, and no copy of it is kept in the repository. If the JUCE sources
# differ from the text expected here, configuring fails, and the check has
# to be looked at again for that JUCE version.
#
# A second marked change guards the client's reader of the private data:
# juce::ValueTree::readFromData trusts every count in it, so a damaged
# trailer could make a restore run for minutes, allocate without bound or
# overflow the stack. The copy includes plugin/ValueTreeDataCheck.h and reads
# the private data only when isBoundedValueTreeData() accepts it; otherwise
# the private data is ignored whole (the host bypass stays as it is), and the
# processor's state in front of it restores as before.
#
# A third, lumeno_guard_vst3_client_block_size() below, silences a process
# call longer than the block size the host set up, which would otherwise
# overrun the client's buffers.

include(${CMAKE_CURRENT_LIST_DIR}/JuceSourceCopy.cmake)

function(lumeno_guard_vst3_client_trailer)
    set(client_target juce_audio_plugin_client_VST3)

    if(NOT TARGET ${client_target})
        message(FATAL_ERROR "Trailer guard: JUCE's VST3 client target ${client_target} does not exist")
    endif()

    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    set(wrapper "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
    set(entry "${client_dir}/juce_audio_plugin_client_VST3.cpp")

    # The client's VST3 source is its licence comment and one include of the
    # wrapper, so the copy of the wrapper can stand in for it.
    lumeno_read_juce_source(entry_text "${entry}")
    string(REGEX REPLACE "/\\*.*\\*/" "" entry_text "${entry_text}")
    string(STRIP "${entry_text}" entry_text)
    if(NOT entry_text STREQUAL "#include \"VST3/juce_VST3_Wrapper.cpp\"")
        message(FATAL_ERROR "Trailer guard: ${entry} is no longer just an include of VST3/juce_VST3_Wrapper.cpp")
    endif()

    set(unchecked [==[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
]==])

    set(checked [==[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Lumeno: the zero word, the private data, the size word and the
                // identifier must all lie inside the block; a size field that does
                // not fit is no trailer, and the whole block is the plug-in's state.
                const auto trailerOverhead = (uint64) (sizeof (uint64) + sizeof (uint64) + jucePrivDataIdentifierSize);

                if (size >= trailerOverhead && privateDataSize <= size - trailerOverhead)
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
            }
]==])

    lumeno_read_juce_source(patched "${wrapper}")
    lumeno_replace_exactly_once(patched "${unchecked}" "${checked}" "the private-data trailer code in ${wrapper}")

    # Lumeno: the private data is read only when its counts, lengths and
    # nesting fit inside it (see plugin/ValueTreeDataCheck.h).
    lumeno_replace_exactly_once(patched [==[
#include <juce_audio_processors/format_types/juce_VST3Common.h>
]==] [==[
#include <juce_audio_processors/format_types/juce_VST3Common.h>

// Lumeno: checks the private data before the value-tree reader sees it.
#include "ValueTreeDataCheck.h"
]==] "the include of juce_VST3Common.h in ${wrapper}")

    lumeno_replace_exactly_once(patched [==[
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
]==] [==[
                // Lumeno: the reader trusts every count in the data; data that it
                // would not read within bounds is ignored whole, and the bypass
                // stays as it is.
                if (! isBoundedValueTreeData (data, static_cast<size_t> (sizeInBytes)))
                    return;

                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
]==] "the private-data reader in ${wrapper}")

    lumeno_guard_vst3_client_block_size(patched)

    set(patched_wrapper "${CMAKE_BINARY_DIR}/vst3_client/juce_VST3_Wrapper.cpp")
    lumeno_write_juce_copy("${patched_wrapper}" "${wrapper}" cmake/Vst3ClientTrailerGuard.cmake "${patched}")

    # The client's VST3 source is replaced by the checked copy; the client's
    # other (disabled) formats stay as they are.
    lumeno_compile_copy_instead(${client_target} "${entry}" "${patched_wrapper}" "${client_dir}/VST3")
endfunction()

# The second marked change in the same copy: JUCE 7.0.5's VST3 client lays
# each block over scratch buffers sized for the largest block the host set up
# (setupProcessing), and copies a block's samples in and out of them without
# checking its length. VST3 forbids longer blocks, but a host that sends one
# anyway makes the client write past those buffers and crash the host. With
# the guard such a block is not processed: its outputs are silenced, and the
# parameter changes it carries still apply. Blocks within the set-up maximum
# run exactly as before. Substitutes in the wrapper text held by `text_var`
# (LF line ends), once, or configuring fails.
function(lumeno_guard_vst3_client_block_size text_var)
    set(unguarded [==[
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudio<float>  (data);
]==])

    set(guarded [==[
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            // Lumeno: the client's buffers were prepared for blocks of up to the
            // processor's block size (the set-up maximum); a longer block would
            // overrun them, so its outputs are silenced instead of processed.
            if (data.numSamples > getPluginInstance().getBlockSize())
            {
                const auto silence = [numSamples = (size_t) jmax (0, (int) data.numSamples)] (auto** channels, Steinberg::int32 numChannels)
                {
                    for (Steinberg::int32 ch = 0; channels != nullptr && ch < numChannels; ++ch)
                        if (channels[ch] != nullptr)
                            FloatVectorOperations::clear (channels[ch], numSamples);
                };

                for (Steinberg::int32 bus = 0; data.outputs != nullptr && bus < data.numOutputs; ++bus)
                {
                    if (processSetup.symbolicSampleSize == Vst::kSample64)
                        silence (data.outputs[bus].channelBuffers64, data.outputs[bus].numChannels);
                    else
                        silence (data.outputs[bus].channelBuffers32, data.outputs[bus].numChannels);
                }
            }
            else if (processSetup.symbolicSampleSize == Vst::kSample32) processAudio<float>  (data);
]==])

    lumeno_replace_exactly_once(${text_var} "${unguarded}" "${guarded}" "the audio call in the VST3 client's process()")
    set(${text_var} "${${text_var}}" PARENT_SCOPE)
endfunction()
