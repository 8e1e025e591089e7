#include "EditorTestSupport.h"

#include "lang/Languages.h"
#include "look/TextSlot.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    /** A text as the panel draws it, in the panel's coordinates. */
    struct PlacedText
    {
        TextSlot slot;
        juce::String owner;
    };

    bool showsInPanel (const juce::Component& c, const juce::Component& panel)
    {
        for (auto* p = &c; p != &panel; p = p->getParentComponent())
            if (p == nullptr || ! p->isVisible())
                return false;

        return true;
    }

    TextSlot inPanel (TextSlot slot, const juce::Component& from, const juce::Component& panel)
    {
        slot.area = panel.getLocalArea (&from, slot.area);
        return slot;
    }

    /** Every caption, button text and column head that the panel shows on
        its current page, each in its own slot. */
    std::vector<PlacedText> shownTexts (ORV1Editor::Panel& panel)
    {
        std::vector<PlacedText> texts;
        const auto add = [&] (const std::vector<TextSlot>& slots, const juce::Component& from, const juce::String& owner)
        {
            for (const auto& slot : slots)
                if (slot.text.isNotEmpty())
                    texts.push_back ({ inPanel (slot, from, panel), owner });
        };

        if (panel.getPage() == ORV1Editor::Panel::partsPageIndex)
            add (panel.columnHeadSlots(), panel, "column head");
        if (panel.effectsPage->isVisible())
            add (panel.effectsPage->captionSlots(), *panel.effectsPage, "effects page");
        if (panel.partEditPage->isVisible())
            add (panel.partEditPage->captionSlots(), *panel.partEditPage, "part-edit page");

        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (! showsInPanel (*child, panel))
                    continue;

                if (auto* knob = dynamic_cast<LcdKnob*> (child))
                    add ({ knob->captionSlot() }, *knob, "knob caption");
                else if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    add ({ buttonTextSlot (*button) }, *button, "button");

                visit (*child);
            }
        };

        visit (panel);
        return texts;
    }

    juce::String describe (const PlacedText& t)
    {
        return t.owner + " \"" + t.slot.text + "\" in " + t.slot.area.toString();
    }

    /** Where the ink of a text lands as drawTextSlot draws it, in the
        slot's coordinates (what a window shows); nothing when it draws
        nothing. */
    std::optional<juce::Rectangle<int>> inkBounds (const TextSlot& slot)
    {
        const auto canvas = slot.area.expanded (4);
        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);

        {
            juce::Graphics g (image);
            g.setOrigin (-canvas.getPosition());
            g.setColour (juce::Colours::white);
            drawTextSlot (g, slot);
        }

        juce::Rectangle<int> ink;
        bool any = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() >= 64)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    ink = any ? ink.getUnion (pixel) : pixel;
                    any = true;
                }

        if (! any)
            return std::nullopt;

        return ink + canvas.getPosition();
    }

    // A caption may be narrowed this far to fit its slot, and no further: a
    // caption that needs more does not fit, whatever its slot allows.
    constexpr float leastCaptionScale = 0.95f;

    // Texts side by side read as separate only when the ink between them is
    // clearly wider than a word space of their font.
    constexpr float wordSpacesBetweenNeighbours = 2.0f;

    /** Why two drawn texts stand too close, or nothing: side by side (their
        lines overlap) they keep two word spaces of ink apart, otherwise 2 px. */
    std::optional<juce::String> tooClose (const TextSlot& a, juce::Rectangle<int> inkA,
                                          const TextSlot& b, juce::Rectangle<int> inkB)
    {
        const auto sideBySide = inkA.getY() < inkB.getBottom() && inkB.getY() < inkA.getBottom();

        if (! sideBySide)
        {
            if (inkA.expanded (2).intersects (inkB))
                return juce::String ("within 2 px");

            return std::nullopt;
        }

        const auto gap = juce::jmax (inkB.getX() - inkA.getRight(), inkA.getX() - inkB.getRight());
        const auto space = juce::jmax (a.font.getStringWidthFloat (" "), b.font.getStringWidthFloat (" "));

        if ((float) gap < wordSpacesBetweenNeighbours * space)
            return juce::String (gap) + " px apart side by side, a word space being " + juce::String (space, 1) + " px";

        return std::nullopt;
    }

    /** Each text fits its slot whole (squeezed no further than its slot
        allows, never cut, on no more lines than allowed), a caption narrowed
        by no more than leastCaptionScale, and the drawn texts keep apart. */
    void expectTextsFitAndKeepApart (ORV1Editor::Panel& panel)
    {
        const auto texts = shownTexts (panel);
        ASSERT_FALSE (texts.empty());
        std::vector<std::pair<juce::Rectangle<int>, const PlacedText*>> drawn;

        for (const auto& t : texts)
        {
            const auto bounds = drawnTextBounds (t.slot);
            const auto ink = inkBounds (t.slot);

            // Button texts follow the look's own squeeze.
            const auto natural = t.slot.font.getStringWidthFloat (t.slot.text);

            if (! bounds.has_value() || ! ink.has_value())
                ADD_FAILURE() << describe (t) << " does not fit";
            else if (t.owner != "button" && t.slot.maximumLines == 1 && bounds->getWidth() < leastCaptionScale * natural)
                ADD_FAILURE() << describe (t) << " needs " << natural << " px and is narrowed to " << bounds->getWidth();
            else
                drawn.push_back ({ *ink, &t });
        }

        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                if (const auto why = tooClose (drawn[i].second->slot, drawn[i].first, drawn[j].second->slot, drawn[j].first))
                    ADD_FAILURE() << describe (*drawn[i].second) << " drawn at " << drawn[i].first.toString()
                                  << " and " << describe (*drawn[j].second) << " drawn at " << drawn[j].first.toString()
                                  << ": " << *why;
    }
}

TEST (CaptionFit, EveryTextFitsItsSlotAndKeepsApartOnEveryPageInEveryLanguage)
{
    for (int language = 0; language < (int) Lang::languageCodes.size(); ++language)
    {
        ScopedLanguage scoped (language);
        OpenEditor open (1.0);
        auto& panel = open.panel();
        open.harness.process();

        for (const auto& page : everyEditorPage)
        {
            SCOPED_TRACE (juce::String (Lang::languageCodes[(size_t) language]) + ", " + page.name);
            page.showOn (panel);
            panel.refresh();
            expectTextsFitAndKeepApart (panel);
        }
    }
}

TEST (CaptionFit, ATextTooWideForItsSlotIsCaught)
{
    // The measure itself: a caption that needs more than its squeeze allows,
    // or more lines, does not fit; two captions that touch are caught.
    const auto font = juce::Font (10.5f);
    const TextSlot fits { "MASTER TUNE", { 0, 0, 88, 16 }, font, juce::Justification::centred, 1, 0.75f };
    const TextSlot cut { "ACCORDATURA GENERALE", { 0, 0, 88, 16 }, font, juce::Justification::centred, 1, 0.75f };
    const TextSlot twoLines { "ONE TWO THREE FOUR FIVE SIX", { 0, 0, 60, 40 }, font, juce::Justification::centred, 1, 1.0f };

    ASSERT_TRUE (drawnTextBounds (fits).has_value());
    EXPECT_LE (drawnTextBounds (fits)->getWidth(), 88.0f);
    EXPECT_FALSE (drawnTextBounds (cut).has_value());
    EXPECT_FALSE (drawnTextBounds (twoLines).has_value());

    // A caption its slot lets squeeze to 0.75 still does not fit when it
    // needs more than a slight narrowing.
    const TextSlot squeezed { juce::String (juce::CharPointer_UTF8 ("GESAMTLAUTSTÄRKE")), { 0, 0, 88, 16 }, font, juce::Justification::centred, 1, 0.75f };
    ASSERT_TRUE (drawnTextBounds (squeezed).has_value());
    EXPECT_LT (drawnTextBounds (squeezed)->getWidth(), leastCaptionScale * font.getStringWidthFloat (squeezed.text));

    // Neighbours as far apart as the words inside them read as one line;
    // the same captions with room between them do not.
    const TextSlot volume { juce::String (juce::CharPointer_UTF8 ("VOLUME GÉNÉRAL")), { 0, 0, 88, 16 }, font, juce::Justification::centred, 1, 0.75f };
    const TextSlot tune { juce::String (juce::CharPointer_UTF8 ("ACCORD GÉNÉRAL")), { 88, 0, 88, 16 }, font, juce::Justification::centred, 1, 0.75f };
    auto apart = tune;
    apart.area.setX (100);
    ASSERT_TRUE (inkBounds (volume).has_value() && inkBounds (tune).has_value());
    EXPECT_TRUE (tooClose (volume, *inkBounds (volume), tune, *inkBounds (tune)).has_value());
    EXPECT_FALSE (tooClose (volume, *inkBounds (volume), apart, *inkBounds (apart)).has_value());
}
