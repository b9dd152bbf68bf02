/*
 * Draws the surround scope in two layers: the scope fills the level shape, and a child grid
 * component, cached as an image, paints over it. SurroundScopeGeometry, built from the same local
 * bounds in both paints, maps a dB level to a distance and a direction to a point, so shape and
 * grid line up. A timer compares the processor's peaks with five stored atomics and repaints only
 * on a change; paint then reads the levels again. Mouse enter and exit write a help index into the
 * shared mouse-over tree.
 */
#include "BrasqSurroundScope.h"

#include "SharedConstants.h"

#include <cmath>

namespace
{
// Written to the over property while the mouse is over the scope; mouseExit writes 0.
constexpr int scopeHelpIndex = 33;
constexpr int pollIntervalMs = 20;

// With y growing downward, positive degrees turn clockwise on screen: a point straight above the
// centre turned by 90 lands to its right.
juce::AffineTransform rotationAbout (juce::Point<float> centre, float degrees)
{
    return juce::AffineTransform::rotation (juce::degreesToRadians (degrees), centre.x, centre.y);
}
} // namespace

// The centre comes from width and height alone, so the bounds must start at the origin, as local
// bounds do. Example: 400 × 300 gives side 300, radius 120 and gap 3.
SurroundScopeGeometry::SurroundScopeGeometry (juce::Rectangle<float> bounds)
    : centre (bounds.getWidth() / 2.0f, bounds.getHeight() / 2.0f)
    , side (juce::jmin (bounds.getWidth(), bounds.getHeight()))
    , radius (0.4f * side)
    , gap (0.01f * side)
{
}

float SurroundScopeGeometry::distanceFor (float dB) const
{
    // A level that is not a finite number (infinite samples reach the meters
    // as +inf dB) goes to the centre too: an infinite point would overflow the
    // renderer's integer coordinates.
    if (! std::isfinite (dB))
        return 0.0f;

    // Example with radius 120: 0 dB lies at 120, −18 dB at 60, −36 dB at the centre, and +6 dB at
    // 140, outside the 0 dB circle.
    return dB >= -36.0f ? (dB + 36.0f) / 36.0f * radius : 0.0f;
}

juce::Point<float> SurroundScopeGeometry::pointAt (float distance, float degrees) const
{
    // Starts straight above the centre at that distance, then turns clockwise; distance 0 gives
    // the centre for any direction.
    return juce::Point<float> (centre.x, centre.y - distance).transformedBy (rotationAbout (centre, degrees));
}

juce::Rectangle<float> SurroundScopeGeometry::zeroDbArea() const
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

float dBLabelPointHeight (juce::Rectangle<float> zeroDbArea)
{
    return 0.0335f * zeroDbArea.getHeight();
}

juce::Path createSurroundShape (const SurroundScopeGeometry& geometry, const SurroundLevels& levels)
{
    const auto lf = geometry.distanceFor (levels.lf);
    const auto rf = geometry.distanceFor (levels.rf);
    const auto c = geometry.distanceFor (levels.c);
    const auto ls = geometry.distanceFor (levels.ls);
    const auto rs = geometry.distanceFor (levels.rs);

    // The control point sits at the mean distance: LF at 120 and C at 60 put it at 90.
    const auto controlBetween = [&geometry] (float distanceA, float distanceB, float degrees)
    { return geometry.pointAt ((distanceA + distanceB) / 2.0f, degrees); };

    juce::Path shape;
    // Runs clockwise LF 330°, C 0°, RF 30°, RS 110°, LS 250°; each control direction is midway
    // between its two ends, e.g. 70° between 30° and 110°.
    shape.startNewSubPath (geometry.pointAt (lf, 330.0f));
    shape.quadraticTo (controlBetween (lf, c, 345.0f), geometry.pointAt (c, 0.0f));
    shape.quadraticTo (controlBetween (c, rf, 15.0f), geometry.pointAt (rf, 30.0f));
    shape.quadraticTo (controlBetween (rf, rs, 70.0f), geometry.pointAt (rs, 110.0f));
    shape.quadraticTo (controlBetween (rs, ls, 180.0f), geometry.pointAt (ls, 250.0f));
    shape.quadraticTo (controlBetween (ls, lf, 290.0f), geometry.pointAt (lf, 330.0f));
    shape.closeSubPath();
    return shape;
}

//==============================================================================
BrasqSurroundBackground::BrasqSurroundBackground()
{
    // The scope repaints as often as every poll, which repaints this child too; the cache keeps
    // its circles, text and spokes from being redrawn each time.
    setBufferedToImage (true);
}

BrasqSurroundBackground::~BrasqSurroundBackground() = default;

void BrasqSurroundBackground::paint (juce::Graphics& g)
{
    const SurroundScopeGeometry geometry (getLocalBounds().toFloat());
    const auto area = geometry.zeroDbArea();
    const auto centre = geometry.centre;

    g.setColour (brasqColours::blueGrey);
    g.drawEllipse (area, 2.0f);

    // Each inner circle uses the same (dB + 36) / 36 scale as the shape, so a level of −12 dB
    // touches the −12 dB circle.
    for (auto dB : { -6.0f, -12.0f, -18.0f, -24.0f })
        drawdBCircle (dB, area, g);

    g.setColour (brasqColours::brightGrey);
    const auto widthOfC = g.getCurrentFont().getStringWidth ("C");
    g.setFont (juce::Font (getRoboto()));

    const auto gap = geometry.gap;
    const auto drawLabel = [&g] (const juce::String& text, float x, float y, int width, float height)
    {
        g.drawFittedText (text, { (int) x, (int) y, width, (int) height }, juce::Justification::centred, 1);
    };

    // The C spoke points straight up to the top of the 0 dB circle; the loop below turns this end
    // point onward.
    juce::Point<float> end (centre.x, area.getY());
    g.drawLine ({ centre, end }, 1.0f);
    drawLabel ("C", centre.x - (float) widthOfC / 2.0f, area.getY() - 3.5f * gap, widthOfC, gap);

    const auto w2 = g.getCurrentFont().getStringWidth ("Rf");
    const auto w2f = (float) w2;

    // Each spoke is the previous one turned further clockwise: RF at 30°,
    // RS at 110°, LS at 250° and LF at 330°.
    struct Spoke
    {
        float turn;
        const char* label;
        float xOffset;
        float yOffset;
    };

    for (const auto& spoke : { Spoke { 30.0f, "RF", 0.5f * w2f, -3.5f * gap },
                               Spoke { 80.0f, "RS", 0.5f * w2f, 0.0f },
                               Spoke { 140.0f, "LS", -1.5f * w2f, 0.0f },
                               Spoke { 80.0f, "LF", -w2f, -3.5f * gap } })
    {
        // Rotating about the centre keeps the end on the 0 dB circle, so every spoke is one radius
        // long.
        end = end.transformedBy (rotationAbout (centre, spoke.turn));
        g.drawLine ({ centre, end }, 1.0f);
        // Right-hand labels are pushed right of the end and left-hand ones left by one to one and
        // a half label widths; the front pair also sits 3.5 gaps higher.
        drawLabel (spoke.label, end.x + spoke.xOffset, end.y + spoke.yOffset, w2, gap);
    }
}

void BrasqSurroundBackground::resized()
{
}

void BrasqSurroundBackground::drawdBCircle (float dB, juce::Rectangle<float> area, juce::Graphics& g)
{
    // Example: an area 240 wide and −12 dB give a diameter of 24 / 36 × 240 = 160.
    const auto diameter = (dB + 36.0f) / 36.0f * area.getWidth();
    const auto circle = juce::Rectangle<float> (diameter, diameter).withCentre (area.getCentre());

    g.setColour (brasqColours::blueGrey);
    g.drawEllipse (circle, 2.0f);

    g.setColour (brasqColours::brightGrey);
    const auto text = juce::String (dB, 1) + " dB";
    const auto fontHeight = dBLabelPointHeight (area);
    g.setFont (juce::Font (getRoboto()).withPointHeight (fontHeight));
    const auto textWidth = g.getCurrentFont().getStringWidth (text);

    // Centred on the circle, with its top 1.3 font heights above the circle's bottom so the label
    // sits just inside it.
    g.drawFittedText (text,
                      { (int) (circle.getCentreX() - (float) textWidth / 2.0f), (int) (circle.getBottom() - 1.3f * fontHeight), textWidth, (int) fontHeight },
                      juce::Justification::centred,
                      1);
}

//==============================================================================
BrasqSurroundScope::BrasqSurroundScope (BrasqUpmixAudioProcessor& processor, juce::ValueTree mouseOverTreeToUse)
    : audioProcessor (processor)
    , mouseOverTree (mouseOverTreeToUse)
{
    // The background covers the whole scope; listening to the children as
    // well lets the scope see the mouse enter and leave over it.
    addMouseListener (this, true);
    // As a child it paints after paint() here, so the grid lies over the filled shape.
    addAndMakeVisible (background);
    startTimer (pollIntervalMs);
}

BrasqSurroundScope::~BrasqSurroundScope()
{
    stopTimer();
}

void BrasqSurroundScope::mouseEnter (const juce::MouseEvent&)
{
    // Child events reach this listener too, so moving onto the background gives an exit then an
    // enter, leaving the index set.
    mouseOverTree.setProperty (IDs::over, scopeHelpIndex, nullptr);
}

void BrasqSurroundScope::mouseExit (const juce::MouseEvent&)
{
    mouseOverTree.setProperty (IDs::over, 0, nullptr);
}

void BrasqSurroundScope::paint (juce::Graphics& g)
{
    // Read afresh: the stored peaks only detect changes.
    const SurroundScopeGeometry geometry (getLocalBounds().toFloat());
    g.setColour (brasqColours::clearGrey);
    g.fillPath (createSurroundShape (geometry, readLevels()));
}

void BrasqSurroundScope::paintOverChildren (juce::Graphics&)
{
}

void BrasqSurroundScope::resized()
{
    background.setBounds (getLocalBounds());
}

void BrasqSurroundScope::timerCallback()
{
    if (checkForRepaint())
        repaint();
}

bool BrasqSurroundScope::checkForRepaint()
{
    // A comparison with NaN counts as a change.
    const auto differs = [this] (int channel, const std::atomic<float>& stored)
    { return ! (audioProcessor.getPeakLevel (channel) == stored.load()); };

    // Channel 3 is never compared; the || stops at the first difference. While a level is NaN,
    // every poll counts as a change.
    if (differs (0, lfPeak) || differs (1, rfPeak) || differs (2, cPeak) || differs (4, lsPeak) || differs (5, rsPeak))
    {
        // All five are read again rather than kept from the comparison.
        updatePeakLevels();
        return true;
    }

    return false;
}

void BrasqSurroundScope::updatePeakLevels()
{
    const auto levels = readLevels();
    lfPeak = levels.lf;
    rfPeak = levels.rf;
    cPeak = levels.c;
    lsPeak = levels.ls;
    rsPeak = levels.rs;
}

SurroundLevels BrasqSurroundScope::readLevels()
{
    // Braced initialisation reads the channels in order: 0, 1, 2, 4, 5.
    return { audioProcessor.getPeakLevel (0),
             audioProcessor.getPeakLevel (1),
             audioProcessor.getPeakLevel (2),
             audioProcessor.getPeakLevel (4),
             audioProcessor.getPeakLevel (5) };
}
