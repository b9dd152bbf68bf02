// The host's side of an embedded plug-in window: the class library's
// XEmbedComponent, which holds a plug-in's X window inside the host's editor
// view, under a virtual X server (xvfb-run). The "plug-in" window is made
// here on a connection of its own, as another module would make it.

#include "MessagePump.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>

namespace
{
// The plug-in's side: its own display connection and its own window.
struct PluginWindow
{
    const std::unique_ptr<Display, int (*) (Display*)> display { XOpenDisplay (nullptr), XCloseDisplay };
    ::Window window = 0;

    PluginWindow()
    {
        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display.get(), DefaultRootWindow (display.get()), 0, 0, 200, 100, 0, 0, 0);
        XSync (display.get(), False);
    }

    ~PluginWindow()
    {
        if (display != nullptr)
            XDestroyWindow (display.get(), window);
    }

    // The size as the server has it.
    juce::Rectangle<int> size() const
    {
        XWindowAttributes attributes {};
        XSync (display.get(), False);
        XGetWindowAttributes (display.get(), window, &attributes);
        return { attributes.width, attributes.height };
    }

    void resize (int width, int height) const
    {
        XResizeWindow (display.get(), window, (unsigned) width, (unsigned) height);
        XSync (display.get(), False);
    }
};

// A host's editor view: a top-level window that holds the embedding
// component, which keeps the plug-in's window at the component's size.
struct HostView
{
    juce::Component top;
    std::unique_ptr<juce::XEmbedComponent> embedding;

    explicit HostView (::Window pluginWindow)
        : embedding (std::make_unique<juce::XEmbedComponent> (pluginWindow, true, false))
    {
        top.setSize (400, 300);
        top.addAndMakeVisible (*embedding);
        embedding->setBounds (top.getLocalBounds());
        top.addToDesktop (0);
        top.setVisible (true);
    }
};

// Protocol errors are ignored, as a host does: under a bare X server some
// window manager atoms the class library sets do not exist.
int ignoreProtocolError (Display*, XErrorEvent*)
{
    return 0;
}

// Turns the message loop until the plug-in's window has the view's size, on
// a busy machine too.
juce::Rectangle<int> pumpUntilViewSized (const PluginWindow& plugin)
{
    pumpMessagesUntil ([&]
                       { return plugin.size() == juce::Rectangle<int> (400, 300); });
    return plugin.size();
}
} // namespace

// When the plug-in resizes its own window, the component hears of it and, on
// the next turn of the message loop, puts the window back to its own size;
// heard just before the host deletes its view, that later turn finds the
// component gone and must leave it alone. The address sanitizer build reports
// any use of the deleted component; the test's environment also makes the
// allocator overwrite freed memory, so that the release build crashes on it.
TEST (EmbeddedPluginWindow, ResizeHeardJustBeforeTheViewIsDeletedIsDroppedWithIt)
{
    XSetErrorHandler (ignoreProtocolError);
    PluginWindow plugin;
    ASSERT_NE (plugin.display, nullptr) << "no X display: run under xvfb-run";

    HostView view (plugin.window);
    ASSERT_EQ (pumpUntilViewSized (plugin), juce::Rectangle<int> (400, 300));

    // While the view is open, a resize by the plug-in is put back.
    plugin.resize (320, 240);
    EXPECT_EQ (pumpUntilViewSized (plugin), juce::Rectangle<int> (400, 300));

    // The resize is heard, as the display connection's reader hands it on,
    // and the view is deleted before the message loop turns again.
    XEvent configured {};
    configured.xconfigure.type = ConfigureNotify;
    configured.xconfigure.event = plugin.window;
    configured.xconfigure.window = plugin.window;
    configured.xconfigure.width = 320;
    configured.xconfigure.height = 240;
    EXPECT_TRUE (juce::juce_handleXEmbedEvent (nullptr, &configured));

    view.embedding.reset();
    pumpMessages (50);
}
