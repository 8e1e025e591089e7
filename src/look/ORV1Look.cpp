/*
 * Implements the editor's look. It keeps the chosen display colour and its Palette, sets the
 * framework colour ids from them, and draws buttons, popup-menu items, bar sliders and rotary
 * knobs. setDisplayColour must run before any drawing, because every drawing method reads palette.
 * Colours that do not change with the display colour come from LookColours.
 */
#include "ORV1Look.h"

#include "ComponentMarks.h"
#include "LookColours.h"
#include "LookFonts.h"
#include "TextSlot.h"

ORV1Look::ORV1Look()
{
    // Starts at index 0 so palette and every colour id are set before the look first draws.
    setDisplayColour (0);
}

void ORV1Look::setDisplayColour (int index)
{
    // The index is clamped to 0..3, the four display colours. The palette is rebuilt and every
    // colour id is set again, so components that use findColour pick up the new colours.
    displayColour = juce::jlimit (0, 3, index);
    palette = makePalette (displayColour);

    using namespace LookColours;

    // colour id                                         colour
    setColour (juce::ResizableWindow::backgroundColourId,      palette.background);
    setColour (juce::PopupMenu::backgroundColourId,            popupFill);
    setColour (juce::PopupMenu::textColourId,                  textLight);
    setColour (juce::PopupMenu::headerTextColourId,            textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette.accent);
    setColour (juce::PopupMenu::highlightedTextColourId,       textDark);
    setColour (juce::TextButton::buttonColourId,               palette.buttonFill);
    setColour (juce::TextButton::textColourOffId,              textLight);
    setColour (juce::TextButton::textColourOnId,               palette.accent);
    setColour (juce::BubbleComponent::backgroundColourId,      popupFill);
    setColour (juce::BubbleComponent::outlineColourId,         palette.outline);
    setColour (juce::TooltipWindow::backgroundColourId,        popupFill);
    setColour (juce::TooltipWindow::outlineColourId,           palette.outline);
    setColour (juce::TooltipWindow::textColourId,              textLight);
    setColour (juce::Slider::textBoxTextColourId,              textLight);

    // The framework outlines a bar slider that has no text box in this
    // colour; the bar is only its track and its value.
    setColour (juce::Slider::textBoxOutlineColourId,           juce::Colours::transparentBlack);
}

//==============================================================================
void ORV1Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                     bool highlighted, bool down)
{
    // Pressed brightens the fill by a quarter and hover by an eighth; the two states don't add up.
    const auto fill = down        ? backgroundColour.brighter (0.25f)
                    : highlighted ? backgroundColour.brighter (0.12f)
                                  : backgroundColour;

    // Half a pixel in, so the 1 px outline lands on whole pixels.
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, 4.0f);

    // While hovered, the outline turns to the accent at about 70 % opacity.
    g.setColour (highlighted ? palette.accent.withAlpha ((juce::uint8) 0xB2)
                             : palette.outline.brighter (0.15f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

void ORV1Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A toggled-on button takes the on colour (the accent), and a disabled button is drawn at half
    // opacity.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    drawTextSlot (g, buttonTextSlot (button));
}

juce::Font ORV1Look::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The height is 62 % of the button height, capped at 14: a 20 px button gets 12.4, and a 30 px
    // button gets 14.
    return LookFonts::bold (juce::jmin ((float) buttonHeight * 0.62f, 14.0f));
}

juce::Font ORV1Look::getPopupMenuFont()
{
    return LookFonts::regular (14.0f);
}

int ORV1Look::popupMenuItemHeight (const juce::Font& font)
{
    // One and a third font heights, rounded up, plus 2 px: the 14-point menu font gives ceil(18.2)
    // + 2 = 21.
    return (int) std::ceil (font.getHeight() * 1.3f) + 2;
}

void ORV1Look::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                          int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // Separators keep the framework's size.
        LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
        return;
    }

    const auto font = getPopupMenuFont();
    // The width leaves one item height on each side of the text, for the tick column and the
    // submenu arrow.
    idealHeight = juce::jmax (standardMenuItemHeight, popupMenuItemHeight (font));
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void ORV1Look::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                  bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                  const juce::String& text, const juce::String& shortcutKeyText,
                                  const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The leading whitespace is split off as the indent: "  Piano" gives name "Piano" and indent "
    // ".
    const auto name = text.trimStart();
    const auto indent = text.substring (0, text.length() - name.length());

    // Separators and unindented items are drawn entirely by the framework.
    if (isSeparator || indent.isEmpty())
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                           text, shortcutKeyText, icon, textColour);
        return;
    }

    // Highlight, tick, arrow and shortcut as usual; the text is drawn here,
    // in the same place and colour but shifted right by its leading spaces.
    LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, isHighlighted, isTicked, hasSubMenu,
                                       {}, shortcutKeyText, icon, textColour);

    // r narrows to the text area. It loses 1 px all round and a side margin of at most 5 px (a
    // twentieth of the width). Then it loses a tick column one font height wide, the icon's half
    // column, the arrow space and 3 px on the right.
    auto r = area.reduced (1);
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font shrinks if needed so that 1.3 font heights fit the row.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    r.removeFromLeft (juce::roundToInt (maxFontHeight));

    if (icon != nullptr)
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));

    if (hasSubMenu)
        r.removeFromRight ((int) (0.6f * getPopupMenuFont().getAscent()));

    r.removeFromRight (3);
    // The indent is measured in the font actually used, so the shift matches the text size.
    r.removeFromLeft (juce::roundToInt (font.getStringWidthFloat (indent)));

    // A caller's text colour wins over the menu's own. A highlighted active item uses the
    // highlighted text colour, and an inactive one is drawn at half opacity.
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    g.setColour (isHighlighted && isActive ? findColour (juce::PopupMenu::highlightedTextColourId)
                                           : colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    g.setFont (font);
    g.drawFittedText (name, r, juce::Justification::centredLeft, 1);
}

//==============================================================================
void ORV1Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                 float sliderPos, float minSliderPos, float maxSliderPos,
                                 juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only LinearBar sliders are drawn here; every other style is drawn by the framework.
    if (style != juce::Slider::LinearBar)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The track is 8 px tall, centred vertically in the slider's area.
    const auto track = juce::Rectangle<int> (x, y + (height - 8) / 2, width, 8).toFloat();
    g.setColour (palette.trackFill);
    g.fillRoundedRectangle (track, 3.0f);

    // The slider's own track colour, not a parent's: the part rows give each
    // level bar the colour of its part's category.
    const auto valueWidth = juce::jmax (0.0f, sliderPos - (float) x);

    if (valueWidth > 0.0f)
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRoundedRectangle (track.withWidth (valueWidth), 3.0f);
    }
}

void ORV1Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                 float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    // A 2 px margin on each side. For 40 by 30, w is 36, h is 26, and radius is 13.
    const auto w = (float) juce::jmax (width - 4, 0);
    const auto h = (float) juce::jmax (height - 4, 0);
    const auto radius = juce::jmin (w, h) / 2.0f;
    const auto cx = (float) x + 2.0f + w / 2.0f;
    const auto cy = (float) y + 2.0f + h / 2.0f;

    // sliderPos is the value's proportion 0..1 of the travel between the start and end angles.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    // Unmarked knobs are unipolar, so their value arc grows from the start angle.
    const bool bipolar = slider.getProperties().getWithDefault (ComponentMarks::bipolar, false);

    // The arc sits 1.5 px inside the radius, so most of its 2.5 px stroke stays within the bounds.
    // When the knob is too small for a positive arc radius, no track or value arc is drawn.
    const auto arcRadius = radius - 1.5f;
    const juce::PathStrokeType arcStroke (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (arcRadius > 0.0f)
    {
        juce::Path track;
        track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
        g.setColour (palette.trackFill);
        g.strokePath (track, arcStroke);

        // A bipolar arc grows from the middle of the travel, left or right of it.
        const auto origin = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;

        // Within a hundredth of a radian of its origin the arc would be a dot.
        if (std::abs (angle - origin) > 0.01f)
        {
            juce::Path value;
            // The smaller angle is given first, so a bipolar value below the middle still draws
            // its arc.
            value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f,
                                 juce::jmin (angle, origin), juce::jmax (angle, origin), true);
            g.setColour (palette.accent);
            g.strokePath (value, arcStroke);
        }
    }

    // The knob sits 3 px inside the arc: for radius 13, the arc radius is 11.5 and the knob radius
    // 8.5.
    const auto knobRadius = radius - 4.5f;

    if (knobRadius > 0.0f)
    {
        g.setColour (palette.buttonFill);
        g.fillEllipse (cx - knobRadius, cy - knobRadius, knobRadius * 2.0f, knobRadius * 2.0f);
        g.setColour (palette.outline.brighter (0.2f));
        g.drawEllipse (cx - knobRadius, cy - knobRadius, knobRadius * 2.0f, knobRadius * 2.0f, 0.8f);

        // Points straight up before rotation: from 1.5 px inside the rim,
        // 0.55 of the radius towards the centre.
        juce::Path pointer;
        // The pointer is built around the origin so the rotation turns it about the knob's centre
        // before it is moved to cx, cy.
        pointer.addRoundedRectangle (-0.9f, 1.5f - knobRadius, 1.8f, 0.55f * knobRadius, 0.9f);
        pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
        g.setColour (LookColours::textLight);
        g.fillPath (pointer);
    }
}
