// The host tool's direct use of Xlib: preparing it as a standalone
// application of the class library (or a DAW) would, and reading an area of
// the screen back, so that a window whose content another module draws (an
// embedded plug-in view) can be saved as it appears.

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
