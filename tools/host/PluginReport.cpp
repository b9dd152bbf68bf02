/*
 * Reads what a host can see of a loaded, prepared plug-in into a PluginReport and formats it as
 * text. inspectPlugin copies identity fields from the description, and buses, latency, tail, MIDI
 * and each parameter from the instance; formatReport prints one line per field and bus, then one
 * line per parameter.
 */
#include "PluginReport.h"

#include "Plural.h"

namespace
{
// Upper bound on the length of the names and value texts asked from each parameter.
constexpr int maxTextLength = 1024;

std::vector<BusReport> inspectBuses (juce::AudioPluginInstance& plugin)
{
    std::vector<BusReport> buses;

    // Inputs first, then outputs, each in bus index order.
    for (auto isInput : { true, false })
    {
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
        {
            auto* bus = plugin.getBus (isInput, i);
            const auto layout = bus->getCurrentLayout();
            // The channel count is the size of the bus's current layout, which reflects the layout
            // prepareForUpmix set when it succeeded.
            buses.push_back ({ isInput, bus->getName(), layout.getDescription(), layout.size() });
        }
    }

    return buses;
}

ParameterReport inspectParameter (juce::AudioProcessorParameter& parameter, int index, bool isHostBypass)
{
    ParameterReport p;
    p.index = index;
    p.name = parameter.getName (maxTextLength);
    p.label = parameter.getLabel();
    p.defaultValue = parameter.getDefaultValue();
    // Range ends are the texts at normalised 0 and 1.
    p.minText = parameter.getText (0.0f, maxTextLength);
    p.maxText = parameter.getText (1.0f, maxTextLength);
    p.defaultText = parameter.getText (p.defaultValue, maxTextLength);
    p.numSteps = parameter.getNumSteps();
    p.automatable = parameter.isAutomatable();
    p.hostBypass = isHostBypass;

    // Only hosted parameters carry an id; for others the id is left empty.
    if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        p.id = withId->getParameterID();

    return p;
}
} // namespace

PluginReport inspectPlugin (const juce::PluginDescription& description, juce::AudioPluginInstance& plugin)
{
    PluginReport report;
    report.name = description.name;
    report.vendor = description.manufacturerName;
    report.version = description.version;
    report.category = description.category;
    report.format = description.pluginFormatName;
    report.uniqueId = description.uniqueId;
    report.buses = inspectBuses (plugin);
    report.latencySamples = plugin.getLatencySamples();
    report.tailSeconds = plugin.getTailLengthSeconds();
    report.acceptsMidi = plugin.acceptsMidi();
    report.producesMidi = plugin.producesMidi();

    const auto* bypass = plugin.getBypassParameter();
    const auto& parameters = plugin.getParameters();

    // The host bypass parameter is matched by pointer, so at most one parameter is marked.
    for (int i = 0; i < parameters.size(); ++i)
        report.parameters.push_back (inspectParameter (*parameters[i], i, parameters[i] == bypass));

    return report;
}

juce::String formatReport (const PluginReport& report)
{
    juce::String text;
    text << "name: " << report.name << "\n"
         << "vendor: " << report.vendor << "\n"
         << "version: " << report.version << "\n"
         << "category: " << report.category << "\n"
         << "format: " << report.format << "\n"
         << "unique id: " << juce::String::toHexString (report.uniqueId) << "\n";

    for (const auto& bus : report.buses)
        text << (bus.isInput ? "input bus: " : "output bus: ") << bus.name << ", " << bus.layout
             << ", " << countOf (bus.numChannels, "channel") << "\n";

    text << "latency: " << report.latencySamples << " samples\n"
         << "tail: " << report.tailSeconds << " s\n"
         << "midi: " << (report.acceptsMidi ? "in" : "no input") << ", "
         << (report.producesMidi ? "out" : "no output") << "\n"
         << "parameters: " << (int) report.parameters.size() << "\n";

    for (const auto& p : report.parameters)
    {
        // Indices print 1-based, right-aligned in four columns: index 0 prints as "   1".
        text << juce::String (p.index + 1).paddedLeft (' ', 4) << "  " << p.name.quoted()
             << "  id " << p.id
             << "  range " << p.minText << " .. " << p.maxText
             << "  default " << p.defaultText << " (" << juce::String (p.defaultValue, 6) << ")"
             << (p.numSteps == juce::AudioProcessor::getDefaultNumParameterSteps() ? juce::String ("  continuous") : "  steps " + juce::String (p.numSteps));

        if (p.label.isNotEmpty())
            text << "  unit " << p.label;
        if (! p.automatable)
            text << "  not automatable";
        if (p.hostBypass)
            text << "  [host bypass]";

        text << "\n";
    }

    return text;
}
