// A window without a native window: the component is put on the desktop
// through a peer that talks to no windowing system, and mouse events are fed
// to that peer, so JUCE's own mouse machinery (enter, exit, move, drag, up,
// down) runs without a display. The peer counts the repaints that reach it.
//
// Component::isMouseOver() also reads the system pointer, which exists only
// under a display: tests that depend on it run under xvfb-run, where every
// event moves the pointer along.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SimulatedPeer : public juce::ComponentPeer
{
public:
    SimulatedPeer (juce::Component& component, int styleFlags)
        : juce::ComponentPeer (component, styleFlags)
        , bounds (component.getBounds())
    {
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override { ++repaints; }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    int repaints = 0;

private:
    juce::Rectangle<int> bounds;
};

// Holds one component at the window's origin and drives the mouse over it in
// the component's own coordinates.
class SimulatedWindow : public juce::Component
{
public:
    SimulatedWindow (juce::Component& contentToHold, juce::Point<int> screenPosition)
        : content (contentToHold)
    {
        setBounds (content.getLocalBounds() + screenPosition);
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        setVisible (true);
        addToDesktop (0);
    }

    ~SimulatedWindow() override
    {
        removeFromDesktop();
        removeChildComponent (&content);
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new SimulatedPeer (*this, styleFlags); }

    SimulatedPeer& peer() { return *static_cast<SimulatedPeer*> (getPeer()); }

    void moveTo (juce::Point<int> position) { send (position, {}); }

    void press (juce::Point<int> position) { send (position, juce::ModifierKeys::leftButtonModifier); }

    void dragTo (juce::Point<int> position) { send (position, juce::ModifierKeys::leftButtonModifier); }

    void release (juce::Point<int> position) { send (position, {}); }

    void click (juce::Point<int> position)
    {
        press (position);
        release (position);
        // Keeps the next click from counting as a double click.
        lastEventTime() += 1000;
    }

    void clickCentreOf (const juce::Component& child) { click (centreOf (child)); }

    juce::Point<int> centreOf (const juce::Component& child) const { return content.getLocalArea (&child, child.getLocalBounds()).getCentre(); }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        auto& eventTime = lastEventTime();
        eventTime += 10;
        // Under a display the pointer itself moves too: isMouseOver() reads it.
        juce::Desktop::setMousePosition (localPointToGlobal (position));
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                 position.toFloat(),
                                 mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 eventTime);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // One clock for every window, so event times never run backwards.
    static juce::int64& lastEventTime()
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        return time;
    }

    juce::Component& content;
};
