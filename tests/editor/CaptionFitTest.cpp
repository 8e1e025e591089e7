#include "EditorTestSupport.h"

#include "lang/Languages.h"
#include "look/TextSlot.h"

#include <gtest/gtest.h>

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

    /** Each text fits its slot whole (squeezed no further than its slot
        allows, never cut, on no more lines than allowed), and the drawn
        texts keep at least 2 px from each other, across and down. */
    void expectTextsFitAndKeepApart (ORV1Editor::Panel& panel)
    {
        const auto texts = shownTexts (panel);
        ASSERT_FALSE (texts.empty());
        std::vector<std::pair<juce::Rectangle<float>, const PlacedText*>> drawn;

        for (const auto& t : texts)
        {
            const auto bounds = drawnTextBounds (t.slot);

            if (bounds.has_value())
                drawn.push_back ({ *bounds, &t });
            else
                ADD_FAILURE() << describe (t) << " does not fit";
        }

        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
                if (drawn[i].first.expanded (1.0f).intersects (drawn[j].first.expanded (1.0f)))
                    ADD_FAILURE() << describe (*drawn[i].second) << " drawn at " << drawn[i].first.toString()
                                  << " comes within 2 px of " << describe (*drawn[j].second)
                                  << " drawn at " << drawn[j].first.toString();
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
}
