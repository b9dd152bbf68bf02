#include "EditorWindow.h"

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

juce::Rectangle<int> sizeFor (float scale)
{
    return { (int) (designWidth * (double) scale), (int) (designHeight * (double) scale) };
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat format;
    return format.writeImageToStream (image, stream) && stream.getStatus().wasOk();
}

// A plain top-level window that shows the editor and nothing else.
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

    void closeButtonPressed() override {}
};
} // namespace

EditorWindowResult runEditorWindow (juce::AudioPluginInstance& plugin, float scale, float resizeScale, const juce::File& png)
{
    EditorWindowResult result;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (editor == nullptr)
    {
        result.error = "the plug-in gave no editor";
        return result;
    }

    {
        HostWindow window (*editor);
        pumpMessages (settleMs);

        const auto wanted = sizeFor (scale);
        editor->setSize (wanted.getWidth(), wanted.getHeight());
        pumpMessages (settleMs);
        result.openedBounds = editor->getLocalBounds();

        if (png != juce::File())
        {
            const auto picture = captureScreenArea (editor->getScreenBounds());

            if (! picture.isValid())
                result.error = "the screen could not be read";
            else if (! writePng (picture, png))
                result.error = "could not write " + png.getFullPathName();
        }

        const auto resized = sizeFor (resizeScale);
        editor->setSize (resized.getWidth(), resized.getHeight());
        pumpMessages (settleMs);
        result.resizedBounds = editor->getLocalBounds();
    }

    // Closing: the host deletes its editor view, which closes the plug-in's.
    editor.reset();
    pumpMessages (200);
    return result;
}
