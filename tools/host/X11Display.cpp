/*
 * Gives the host tool Xlib connections of its own, apart from the class library's. One reads a
 * screen area back into a JUCE image pixel by pixel, and one warps the pointer. Each connection is
 * closed on every return by its unique_ptr.
 */
#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
// Xlib ignores the return value; installing this replaces the default handler, which ends the
// process.
int ignoreProtocolError (Display*, XErrorEvent*)
{
    return 0;
}

juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    int shift = 0;

    // Shifts down to the mask's lowest set bit: for mask 0xff0000 and pixel 0x123456, the shift is
    // 16 and the result is 0x12.
    while (((mask >> shift) & 1u) == 0)
        ++shift;

    return (juce::uint8) ((pixel & mask) >> shift);
}
} // namespace

void initialiseXlibForHosting()
{
    XInitThreads();
    XSetErrorHandler (ignoreProtocolError);
}

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);

    if (display == nullptr)
        return {};

    XSync (display.get(), False);
    const auto root = DefaultRootWindow (display.get());
    // XDestroyImage is a macro, so it is wrapped.
    const auto destroyImage = [] (XImage* image)
    { XDestroyImage (image); };
    const std::unique_ptr<XImage, decltype (destroyImage)> xImage (
        XGetImage (display.get(), root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap),
        destroyImage);

    // XGetImage returns null when it fails, for example for an area that is not wholly inside the
    // root window.
    if (xImage == nullptr)
        return {};

    // Not cleared first, since the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (xImage.get(), x, y);
            pixels.setPixelColour (x, y, juce::Colour (channel (p, xImage->red_mask), channel (p, xImage->green_mask), channel (p, xImage->blue_mask)));
        }
    }

    return image;
}

bool movePointerToScreenCorner()
{
    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);

    if (display == nullptr)
        return false;

    const auto screen = DefaultScreen (display.get());
    const auto root = RootWindow (display.get(), screen);
    XWarpPointer (display.get(), None, root, 0, 0, 0, 0, DisplayWidth (display.get(), screen) - 1, DisplayHeight (display.get(), screen) - 1);
    // Waits until the server has handled the warp, so the pointer has moved when this returns.
    XSync (display.get(), False);
    return true;
}
