#include "EditorWindow.h"

#include "CheckedFileOutputStream.h"
#include "X11Display.h"

namespace
{
constexpr int designWidth = 950;
constexpr int designHeight = 622;
constexpr int settleMs = 1500;

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The picture is written whole or reported as not written: the stream keeps
// no buffer, records the first failed write and syncs and closes the file
// before the result is read. Returns the cause of a failure, or nothing.
juce::String writePng (const juce::Image& image, const juce::File& file)
{
    juce::String failure;
    file.deleteFile();

    {
        CheckedFileOutputStream stream (file, failure);
        juce::PNGImageFormat format;

        if (stream.openedOk() && ! format.writeImageToStream (image, stream) && failure.isEmpty())
            failure = "the picture could not be encoded as PNG";
    }

    return failure;
}

// A plain top-level window that shows the editor and nothing else: no title
// bar and no border, so that the editor sits at the window's origin, and a
// screen of the editor's size holds all of it (see editorSizeFor).
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : DocumentWindow ("Lumeno editor", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    juce::BorderSize<int> getBorderThickness() override { return {}; }

    void closeButtonPressed() override {}
};
} // namespace

juce::Rectangle<int> editorSizeFor (float scale)
{
    return { (int) (designWidth * (double) scale), (int) (designHeight * (double) scale) };
}

EditorWindowResult runEditorWindow (juce::AudioPluginInstance& plugin, const EditorWindowSteps& steps)
{
    EditorWindowResult result;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (editor == nullptr)
    {
        result.error = "the plug-in gave no editor";
        return result;
    }

    const auto resizeTo = [&editor] (juce::Rectangle<int> size)
    {
        editor->setSize (size.getWidth(), size.getHeight());
        pumpMessages (settleMs);
        return editor->getLocalBounds();
    };

    // Before the window appears under it: the pointer starts at the
    // centre of a virtual screen, over the window.
    if (steps.png != juce::File())
        movePointerToScreenCorner();

    {
        HostWindow window (*editor);
        pumpMessages (settleMs);
        result.openedBounds = editor->getLocalBounds();
        result.shownBounds = resizeTo (editorSizeFor (steps.scale));

        if (steps.png != juce::File())
        {
            const auto picture = captureScreenArea (editor->getScreenBounds());

            if (! picture.isValid())
                result.error = "the screen could not be read";
            else if (const auto failure = writePng (picture, steps.png); failure.isNotEmpty())
                result.error = "could not write " + steps.png.getFullPathName() + ": " + failure;
        }

        if (steps.resizeScale.has_value())
            result.resizedBounds = resizeTo (editorSizeFor (*steps.resizeScale));

        // The plug-in stores the scale of the window as it closes: back at
        // its opening size, the stored scale stays what the user left.
        result.closedBounds = steps.keepLastSize ? editor->getLocalBounds() : resizeTo (result.openedBounds);
    }

    // Closing: the host deletes its editor view, which closes the plug-in's.
    editor.reset();
    pumpMessages (200);
    return result;
}
