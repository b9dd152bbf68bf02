/*
 * Parses the editor command's arguments and checks that a requested picture fits the primary
 * display. It then loads and activates the plug-in, runs its editor window through the parsed
 * steps, and prints the sizes seen. A PNG target goes through a StagedFile, and the window writes
 * to the staged file. The command commits that file only when the window run reported no error. A
 * parse failure goes to reportBadArgument, and any other failure returns exitFailure.
 */
#include "EditorCommand.h"

#include "Arguments.h"
#include "EditorScale.h"
#include "EditorWindow.h"
#include "OutputFile.h"
#include "PluginLoader.h"
#include "X11Display.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

juce::String editorCommandUsage()
{
    // The SCALES placeholder is replaced with the range that readNumber enforces, so the help text
    // and the check share the same bounds.
    return juce::String (
               "  lumeno-host editor <plugin.vst3> [options]\n"
               "      open the plug-in's editor in a window (needs an X display; use\n"
               "      xvfb-run -a where there is none, and give it a larger screen for\n"
               "      scales above 1.3: xvfb-run -a -s \"-screen 0 3840x2560x24\"), then\n"
               "      close it at the size it opened at, so that the scale the plug-in\n"
               "      stores for its windows stays as it was\n"
               "      --scale S    show the window at S times 950 x 622, SCALES (default 1)\n"
               "      --png FILE   save what the window shows at that scale as a PNG,\n"
               "                   with the pointer first moved off it, to the\n"
               "                   screen's bottom-right corner\n"
               "      --resize S   resize it once more, to scale S (SCALES)\n"
               "      --keep       close the window at its last size, which the plug-in\n"
               "                   then stores as the scale of its next windows\n")
        .replace ("SCALES", juce::String (editorScale::minimum) + " to " + juce::String (editorScale::maximum));
}

namespace
{
// Exit code for failures after parsing. Bad arguments are reported through reportBadArgument.
constexpr int exitFailure = 1;

struct EditorCommand
{
    juce::File plugin;
    EditorWindowSteps steps;
};

bool readScale (const juce::StringArray& args, int index, float& scale, juce::String& error)
{
    double value = 0.0;

    if (! readNumber (args, index, editorScale::minimum, editorScale::maximum, "a scale", value, error))
        return false;

    scale = (float) value;
    return true;
}

bool parse (const juce::StringArray& args, EditorCommand& command, juce::String& error)
{
    juce::StringArray positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--scale")
        {
            // i++ passes the option's own index to readScale and moves i onto the value, which the
            // loop's ++i then steps past. A repeated option overwrites the earlier one.
            if (! readScale (args, i++, command.steps.scale, error))
                return false;
        }
        else if (arg == "--resize")
        {
            float scale = 1.0f;

            if (! readScale (args, i++, scale, error))
                return false;

            // resizeScale is set only when --resize is given, so has_value() later shows whether
            // the option was used.
            command.steps.resizeScale = scale;
        }
        else if (arg == "--png")
        {
            if (i + 1 >= args.size())
            {
                error = "--png needs a value: the PNG file to write";
                return false;
            }

            // getChildFile resolves a relative path against the working directory and leaves an
            // absolute path as it is.
            command.steps.png = cwd.getChildFile (args[++i]);
        }
        else if (arg == "--keep")
        {
            command.steps.keepLastSize = true;
        }
        else if (isOption (arg))
        {
            // Anything isOption accepts but no branch above knows is rejected, instead of being
            // taken as the plug-in path.
            error = "unknown option " + arg + " for editor; the options are --scale, --png, --resize and --keep";
            return false;
        }
        else
        {
            positional.add (arg);
        }
    }

    // Exactly one positional argument is needed. Zero or two are reported with the count.
    if (positional.size() != 1)
    {
        error = "editor needs one argument, the plug-in, not " + juce::String (positional.size()) + ": lumeno-host editor <plugin.vst3> [options]";
        return false;
    }

    command.plugin = cwd.getChildFile (positional[0]);
    return true;
}

juce::String describe (juce::Rectangle<int> r)
{
    return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight());
}

// Why a picture of the window cannot be taken on this display, or nothing.
// The window opens at the screen's origin, so a screen at least the size of
// the window, which is what the advice asks for, holds it.
juce::String checkFitsDisplay (juce::Rectangle<int> window, juce::Rectangle<int> display, float scale)
{
    // The window rectangle from editorSizeFor starts at (0, 0), so contains() asks whether the
    // display covers it wholly.
    if (display.contains (window))
        return {};

    const auto roundUp = [] (int n)
    { return (n + 7) / 8 * 8; };

    return "the window at scale " + juce::String (scale) + " (" + describe (window) + ") does not fit the display ("
           + describe (display) + "), so no picture of it can be taken; run on a larger screen, e.g. a virtual one with xvfb-run -a -s \"-screen 0 "
           + juce::String (roundUp (window.getWidth())) + "x" + juce::String (roundUp (window.getHeight())) + "x24\"";
}
} // namespace

int runEditorCommand (const juce::StringArray& args)
{
    EditorCommand command;
    juce::String error;

    if (! parse (args, command, error))
        return reportBadArgument (error);

    // The PNG is written beside its target and replaces it only when whole.
    StagedFile png;
    // A copy whose png is redirected to the staged file. command.steps keeps the real target for
    // the fit check and the messages.
    auto steps = command.steps;

    if (steps.png != juce::File() && ! png.open (command.steps.png, error))
        return (std::cerr << "lumeno-host: " << error << std::endl, exitFailure);

    steps.png = png.getFile();

    // Xlib is set up before Desktop is asked for displays.
    initialiseXlibForHosting();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return (std::cerr << "lumeno-host: no display (run under xvfb-run -a)" << std::endl, exitFailure);

    // The fit check runs before the plug-in is loaded, so a screen that is too small fails without
    // loading it.
    if (command.steps.png != juce::File())
    {
        error = checkFitsDisplay (editorSizeFor (command.steps.scale), display->totalArea, command.steps.scale);

        if (error.isNotEmpty())
            return (std::cerr << "lumeno-host: " << error << std::endl, exitFailure);
    }

    // The plug-in processes no audio here, so a fixed rate and block size are enough for preparing
    // it.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto loaded = loadVst3Plugin (command.plugin, sampleRate, blockSize);

    if (loaded.instance == nullptr)
        return (std::cerr << "lumeno-host: " << loaded.error << std::endl, exitFailure);

    // Hosts activate the plug-in before they show its editor.
    prepareForUpmix (*loaded.instance, sampleRate, blockSize);
    const auto result = runEditorWindow (*loaded.instance, steps);
    // Undoes prepareForUpmix once the window and its editor are gone.
    loaded.instance->releaseResources();

    // A commit failure leaves its message in error, which the next check reports.
    if (result.error.isEmpty() && steps.png != juce::File())
        png.commit (error);

    if (result.error.isNotEmpty() || error.isNotEmpty())
        return (std::cerr << "lumeno-host: " << png.nameTarget (result.error.isNotEmpty() ? result.error : error) << std::endl, exitFailure);

    std::cout << "editor opened at " << describe (result.openedBounds)
              << ", shown at " << describe (result.shownBounds);

    if (command.steps.resizeScale.has_value())
        std::cout << ", resized to " << describe (result.resizedBounds);

    std::cout << ", closed at " << describe (result.closedBounds) << "\n";

    if (command.steps.png != juce::File())
        std::cout << "wrote " << command.steps.png.getFullPathName() << "\n";

    return 0;
}
