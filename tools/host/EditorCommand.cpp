#include "EditorCommand.h"

#include "EditorWindow.h"
#include "PluginLoader.h"
#include "X11Display.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

const char* const editorCommandUsage =
    "  lumeno-host editor <plugin.vst3> [options]\n"
    "      open the plug-in's editor in a window (needs an X display; use\n"
    "      xvfb-run -a where there is none), resize it once and close it\n"
    "      --scale S    window scale relative to 950 x 622 (default 1.0)\n"
    "      --png FILE   save what the window shows at that scale as a PNG\n"
    "      --resize S   scale of the resize step (default 0.75)\n";

namespace
{
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

bool parseScale (const juce::String& text, float& scale)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return false;

    scale = text.getFloatValue();
    return scale >= 0.25f && scale <= 4.0f;
}

struct EditorCommand
{
    juce::File plugin, png;
    float scale = 1.0f;
    float resizeScale = 0.75f;
};

bool parse (const juce::StringArray& args, EditorCommand& command)
{
    juce::StringArray positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto hasValue = i + 1 < args.size();

        if (arg == "--scale" && hasValue && parseScale (args[i + 1], command.scale))
            ++i;
        else if (arg == "--resize" && hasValue && parseScale (args[i + 1], command.resizeScale))
            ++i;
        else if (arg == "--png" && hasValue)
            command.png = cwd.getChildFile (args[++i]);
        else if (arg.startsWith ("--"))
            return false;
        else
            positional.add (arg);
    }

    if (positional.size() != 1)
        return false;

    command.plugin = cwd.getChildFile (positional[0]);
    return true;
}

juce::String describe (juce::Rectangle<int> r)
{
    return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight());
}
} // namespace

int runEditorCommand (const juce::StringArray& args)
{
    EditorCommand command;

    if (! parse (args, command))
        return (std::cerr << "usage:\n"
                          << editorCommandUsage,
                exitUsage);

    initialiseXlibForHosting();

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return (std::cerr << "lumeno-host: no display (run under xvfb-run -a)" << std::endl, exitFailure);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto loaded = loadVst3Plugin (command.plugin, sampleRate, blockSize);

    if (loaded.instance == nullptr)
        return (std::cerr << "lumeno-host: " << loaded.error << std::endl, exitFailure);

    // Hosts activate the plug-in before they show its editor.
    prepareForUpmix (*loaded.instance, sampleRate, blockSize);
    const auto result = runEditorWindow (*loaded.instance, command.scale, command.resizeScale, command.png);
    loaded.instance->releaseResources();

    if (result.error.isNotEmpty())
        return (std::cerr << "lumeno-host: " << result.error << std::endl, exitFailure);

    std::cout << "editor opened at " << describe (result.openedBounds)
              << ", resized to " << describe (result.resizedBounds) << ", closed\n";

    if (command.png != juce::File())
        std::cout << "wrote " << command.png.getFullPathName() << "\n";

    return 0;
}
