#include "PreviewButton.h"

#include "look/LookColours.h"
#include "look/PaletteOf.h"

namespace
{
    int channelIndex (int channel)     { return juce::jlimit (0, 15, channel - 1); }
}

PreviewButton::PreviewButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    if (buttonText.isEmpty())
        setColour (juce::TextButton::textColourOffId, LookColours::textDim);

    onStateChange = [this] { stateChanged(); };
}

PreviewButton::~PreviewButton()
{
    releaseNote();
}

// Going down starts the note; any other change (released, or dragged off the
// button while pressed) ends it.
void PreviewButton::stateChanged()
{
    if (getState() != juce::Button::buttonDown)
    {
        releaseNote();
        return;
    }

    if (heldNote >= 0 || sendMessage == nullptr || getChannel == nullptr || getNote == nullptr)
        return;

    heldChannel = getChannel();
    // Held as the note actually sent, so that whatever the owner answers,
    // the note-off matches the note-on.
    heldNote = getNote() & 0x7F;
    sendMessage (juce::MidiMessage (0x90 + channelIndex (heldChannel), heldNote, 100));
}

void PreviewButton::releaseNote()
{
    if (heldNote < 0)
        return;

    if (sendMessage != nullptr)
        sendMessage (juce::MidiMessage (0x80 + channelIndex (heldChannel), heldNote, 0));

    heldNote = -1;
}

void PreviewButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& look = getLookAndFeel();

    // The button's own colour, else the look's; never a parent's.
    look.drawButtonBackground (g, *this,
                               findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                            : juce::TextButton::buttonColourId),
                               highlighted, down);
    look.drawButtonText (g, *this, highlighted, down);

    if (getButtonText().isEmpty())
    {
        const auto x0 = (float) (getWidth() - 7) / 2.0f + 0.5f;
        const auto y0 = (float) (getHeight() - 8) / 2.0f;
        juce::Path triangle;
        triangle.addTriangle (x0, y0, x0, y0 + 8.0f, x0 + 7.0f, y0 + 4.0f);
        g.setColour (down ? paletteOf (*this).accent : LookColours::textDim);
        g.fillPath (triangle);
    }
}
