#include "LcdKnob.h"

#include "TypedValue.h"
#include "ValueBubbles.h"
#include "look/ComponentMarks.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"

LcdKnob::LcdKnob (const juce::String& title_, std::function<juce::String (int)> formatter_)
    : title (title_), formatter (std::move (formatter_))
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 127.0, 1.0);

    // The bubble shows in the editor's bubble layer, over the whole panel,
    // so a knob near a page's edge is not cut off; it shows while dragging,
    // and on hover until the mouse has rested 600 ms (each move over the
    // knob starts the 600 ms again).
    ValueBubbles::enable (slider);
    slider.textFromValueFunction = [this] (double v) { return formatter ((int) v); };

    slider.onValueChange = [this]
    {
        repaintValueIfChanged();

        if (onChange != nullptr)
            onChange (currentValue());
    };

    addAndMakeVisible (slider);
    addChildComponent (entry);

    // Only the slider's own events: the right click that opens the entry.
    slider.addMouseListener (this, false);

    entry.onCommit = [this] (const juce::String& text) { applyTypedValue (text); };
}

LcdKnob::~LcdKnob()
{
    slider.removeMouseListener (this);
}

void LcdKnob::parentHierarchyChanged()
{
    ValueBubbles::enable (slider);
}

int LcdKnob::currentValue() const        { return (int) slider.getValue(); }
juce::String LcdKnob::valueText() const  { return formatter (currentValue()); }

void LcdKnob::setValue (int value)
{
    // The engine's refresh must not pull a knob out of the user's hand.
    if (value != currentValue() && ! slider.isMouseButtonDown())
        slider.setValue (value, juce::dontSendNotification);

    repaintValueIfChanged();
}

// The refresh calls setValue on every knob of a page 30 times a second, so a
// value box is drawn again only when its text is no longer the one shown.
void LcdKnob::repaintValueIfChanged()
{
    auto text = valueText();

    if (text != shownValueText)
    {
        shownValueText = std::move (text);
        repaint (valueArea);
    }
}

void LcdKnob::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    slider.setAlpha (dimmed ? 0.45f : 1.0f);
    repaint();
}

void LcdKnob::setBipolar (bool bipolar)
{
    slider.getProperties().set (ComponentMarks::bipolar, bipolar);
}

void LcdKnob::applyTypedValue (const juce::String& text)
{
    const auto value = findValueForText (text, (int) slider.getMinimum(), (int) slider.getMaximum(), formatter);

    if (value.has_value())
        slider.setValue (*value, juce::sendNotificationSync);

    shownValueText = valueText();
    repaint (valueArea);
}

//==============================================================================
void LcdKnob::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == &slider && e.mods.isRightButtonDown() && ! e.mouseWasDraggedSinceMouseDown())
        entry.beginEdit (valueArea, valueText());
}

// A double-click on the slider is the slider's own (its return to default).
void LcdKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && valueArea.contains (e.getPosition()))
        entry.beginEdit (valueArea, valueText());
}

TextSlot LcdKnob::captionSlot() const
{
    return { title, titleArea, LookFonts::regular (10.5f), juce::Justification::centred, 1, 0.75f };
}

void LcdKnob::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);

    g.setColour (LookColours::textDim);
    drawTextSlot (g, captionSlot());

    const auto box = valueArea.toFloat().reduced (0.5f);
    g.setColour (palette.lcdFill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (palette.lcdOutline);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    g.setColour (dimmed ? palette.accent.withAlpha ((juce::uint8) 0x4C) : palette.accent);
    g.setFont (LookFonts::monospaced (12.5f));
    g.drawText (valueText(), valueArea, juce::Justification::centred, true);
}

// The knob's size follows the height: caption on top, value box at the
// bottom, and the square knob between them.
void LcdKnob::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto t = juce::jmin (h, 16);
    titleArea = { 0, 0, w, t };

    const auto a = h - t;
    const auto b = juce::jmin (a, 20);

    const auto vw = juce::jmin (w - 4, 78);
    const auto vy = a >= 20 ? h - 20 : t + (a - 20) / 2;
    valueArea = { (w - vw) / 2, vy, vw, 20 };

    const auto s = juce::jmax (a - b - 4, 0);
    slider.setBounds ((w - s) / 2, t, s, s);
}
