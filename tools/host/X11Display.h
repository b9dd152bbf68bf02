// The host tool's direct use of Xlib: preparing it as a standalone
// application of the class library (or a DAW) would, reading an area of the
// screen back, so that a window whose content another module draws (an
// embedded plug-in view) can be saved as it appears, and moving the pointer
// out of the way of such a picture.

#pragma once

#include <juce_graphics/juce_graphics.h>

// Call before anything in the process opens the display. Xlib is made safe
// for several threads (the plug-in's copy of the class library runs its own
// message thread before a view is attached), and X protocol errors are
// ignored instead of ending the process: the class library installs such a
// handler itself only in standalone applications.
void initialiseXlibForHosting();

// An invalid image when there is no display or the area is empty.
juce::Image captureScreenArea (juce::Rectangle<int> area);

// Moves the pointer to the screen's bottom-right corner, where no window of
// the editor's size at the top-left corner lies unless the screen is exactly
// that size: a picture then shows no hover state (help texts, highlights)
// of wherever the pointer happened to be. False when there is no display.
bool movePointerToScreenCorner();
