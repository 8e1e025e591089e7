/*
 * Shows the part's output, kept 0..3, as the number 1..4 in an LCD box; a press opens a menu of
 * the four outputs and hands the chosen one, as 0..3, to the owner's onOutputChange. Only
 * setOutput changes the shown number.
 */
#include "editor/PartRowOutputDisplay.h"

#include "lang/Lang.h"
#include "look/LcdBox.h"
#include "look/LookFonts.h"
#include "look/MenuInLook.h"
#include "look/PaletteOf.h"

PartRow::OutputDisplay::OutputDisplay (PartRow& owner_)
    : owner (owner_)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (Lang::translate ("Output"));
}

void PartRow::OutputDisplay::setOutput (int newOutput)
{
    if (newOutput == output)
        return;

    output = newOutput;
    repaint();
}

void PartRow::OutputDisplay::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

juce::PopupMenu PartRow::OutputDisplay::makeMenu() const
{
    juce::PopupMenu menu;

    for (int id = 1; id <= 4; ++id)
        menu.addItem (id, Lang::translate ("Output %1").replace ("%1", juce::String (id)), true, id == output + 1);

    return menu;
}

void PartRow::OutputDisplay::chooseOutput (int result)
{
    if (result > 0 && owner.onOutputChange != nullptr)
        owner.onOutputChange (result - 1);
}

void PartRow::OutputDisplay::mouseEnter (const juce::MouseEvent&)  { repaint(); }
void PartRow::OutputDisplay::mouseExit (const juce::MouseEvent&)   { repaint(); }

void PartRow::OutputDisplay::mouseDown (const juce::MouseEvent&)
{
    // The menu answers later; the SafePointer drops a result that arrives after the display has
    // been deleted instead of calling into it.
    showMenuInLook (makeMenu(), *this,
                    [safeThis = juce::Component::SafePointer<OutputDisplay> (this)] (int result)
                    {
                        if (safeThis != nullptr)
                            safeThis->chooseOutput (result);
                    });
}

void PartRow::OutputDisplay::paint (juce::Graphics& g)
{
    g.setColour (drawLcdBox (g, paletteOf (*this), getLocalBounds(), isMouseOver(), dimmed));
    g.setFont (LookFonts::monospaced (13.5f));
    // Stored from 0, shown from 1: output 0 reads "1".
    g.drawText (juce::String (output + 1), getLocalBounds(), juce::Justification::centred, true);
}
