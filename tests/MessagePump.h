// Turns of the JUCE message loop for tests that run it themselves.

#pragma once

#include <juce_events/juce_events.h>

// Every message already posted, and every message those post in turn, is
// handled in the first turn of the loop: a short pump is enough for them on
// any machine.
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until `done()` holds, for waits on what a busy
// machine may serve late: a component's own timer, the X server. The bound
// (about a minute of pumping) only tells an event that never comes from a
// late one.
template <typename Condition>
bool pumpMessagesUntil (Condition done)
{
    for (int waited = 0; ! done() && waited < 60000; waited += 10)
        pumpMessages (10);

    return done();
}
