/*
 * Provides a one-line field that opens over a control's value, takes the keyboard focus and
 * reports the typed text once. beginEdit must come first. Return and focus loss go to commit,
 * Escape goes to cancel, and both hide the field, so its visibility is the flag for an open entry.
 */
#include "ValueEntry.h"

#include "look/LookFonts.h"
#include "look/PaletteOf.h"

ValueEntry::ValueEntry()
    : juce::TextEditor (juce::String(), 0)
{
    setJustification (juce::Justification::centred);
    setFont (LookFonts::monospaced (12.5f));
    setInputRestrictions (16);
    setSelectAllWhenFocused (true);

    onReturnKey = [this] { commit(); };
    onFocusLost = [this] { commit(); };
    onEscapeKey = [this] { cancel(); };
}

void ValueEntry::beginEdit (juce::Rectangle<int> area, const juce::String& text)
{
    // The colours are set again at each opening, from the palette that paletteOf finds for this
    // field.
    const auto& palette = paletteOf (*this);

    //        colour id                                    colour
    setColour (juce::TextEditor::backgroundColourId,      palette.lcdFill);
    setColour (juce::TextEditor::textColourId,            palette.accent);
    setColour (juce::TextEditor::outlineColourId,         palette.accent);
    setColour (juce::TextEditor::focusedOutlineColourId,  palette.accent);
    setColour (juce::TextEditor::highlightColourId,       palette.accent.withAlpha ((juce::uint8) 0x59));
    setColour (juce::CaretComponent::caretColourId,       palette.accent);

    setBounds (area);
    setText (text, false);
    setVisible (true);
    grabKeyboardFocus();
}

// Hiding takes the keyboard focus away, which asks for a commit again; the
// entry is hidden by then, so that second call does nothing.
void ValueEntry::commit()
{
    if (! isVisible())
        return;

    setVisible (false);

    if (onCommit != nullptr)
        onCommit (getText());
}

void ValueEntry::cancel()
{
    // Escape hides the field without calling onCommit; the focus loss that follows then finds it
    // hidden, so the typed text is dropped.
    if (isVisible())
        setVisible (false);
}
