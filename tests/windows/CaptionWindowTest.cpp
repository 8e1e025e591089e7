// The effects page's knob captions as the display shows them: the pixels of
// the editor's real window, read back from the X server (run under Xvfb).

#include <gtest/gtest.h>

// The display's own calls, to read the window back (after the test
// framework, whose names the display's macros would hide).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowTestSupport.h"

#include "lang/Languages.h"
#include "widgets/LcdKnob.h"

#include <algorithm>
#include <map>

namespace
{
    // What the window shows now, read from the display.
    juce::Image windowPixels (juce::Component& window)
    {
        auto* peer = window.getPeer();
        auto* x11 = juce::X11Symbols::getInstance();
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (peer == nullptr || display == nullptr)
            return {};

        const auto w = window.getWidth(), h = window.getHeight();
        auto* image = x11->xGetImage (display, (::Window) peer->getNativeHandle(), 0, 0, (unsigned) w, (unsigned) h,
                                      AllPlanes, ZPixmap);

        if (image == nullptr)
            return {};

        juce::Image pixels (juce::Image::RGB, w, h, false);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto p = image->f.get_pixel (image, x, y);
                pixels.setPixelAt (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
            }

        image->f.destroy_image (image);
        return pixels;
    }

    // The columns of an area that hold text ink: pixels that stand out from
    // the area's commonest colour, its background.
    std::optional<juce::Range<int>> inkColumns (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::map<juce::uint32, int> counts;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(),
                                                                [] (auto& a, auto& b) { return a.second < b.second; })->first);
        std::optional<juce::Range<int>> ink;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (std::abs (c.getPerceivedBrightness() - background.getPerceivedBrightness()) > 0.15f)
                    ink = ink.has_value() ? ink->getUnionWith (juce::Range<int> (x, x + 1)) : juce::Range<int> (x, x + 1);
            }

        return ink;
    }
}

// Side by side, the knobs' captions stand at least two word spaces of their
// font apart, so that two captions never read as one line of words.
TEST (CaptionsInAWindow, EffectsPageCaptionsStandApartAsWordsInEveryLanguage)
{
    for (int language = 0; language < (int) Lang::languageCodes.size(); ++language)
    {
        const juce::String code (Lang::languageCodes[(size_t) language]);
        SCOPED_TRACE (code);
        ScopedLanguage scoped (language);
        WindowedEditor e;
        auto& panel = e.panel();
        panel.showPage (ORV1Editor::Panel::effectsPageIndex);
        panel.refresh();

        std::vector<LcdKnob*> knobs;

        for (auto* child : panel.effectsPage->getChildren())
            if (auto* knob = dynamic_cast<LcdKnob*> (child); knob != nullptr && knob->isVisible())
                knobs.push_back (knob);

        ASSERT_EQ (knobs.size(), 8u);

        const auto captionArea = [&] (LcdKnob* knob)
        {
            return e.editor().getLocalArea (knob, knob->captionSlot().area);
        };

        // The window is drawn once the display shows the page as the editor
        // draws it now (not the page the window showed before), every
        // caption on it.
        juce::Image shown;
        const auto everyCaptionShows = [&]
        {
            e.editor().repaint();
            dispatchPendingMessages();
            shown = windowPixels (e.editor());

            return shown.isValid() && differingPixels (shown, snapshot (e.editor())) == 0
                && std::all_of (knobs.begin(), knobs.end(), [&] (LcdKnob* k) { return inkColumns (shown, captionArea (k)).has_value(); });
        };

        ASSERT_TRUE (runUntil (everyCaptionShows)) << "the window never showed the captions";
        writeSnapshot (shown, "window-effects-page-" + code);

        std::sort (knobs.begin(), knobs.end(), [&] (LcdKnob* a, LcdKnob* b)
        {
            return std::make_pair (captionArea (a).getY(), captionArea (a).getX()) < std::make_pair (captionArea (b).getY(), captionArea (b).getX());
        });

        for (size_t i = 0; i + 1 < knobs.size(); ++i)
        {
            const auto left = captionArea (knobs[i]), right = captionArea (knobs[i + 1]);

            if (left.getY() != right.getY())
                continue;

            const auto gap = inkColumns (shown, right)->getStart() - inkColumns (shown, left)->getEnd();
            const auto space = knobs[i]->captionSlot().font.getStringWidthFloat (" ");

            EXPECT_GE ((float) gap, 2.0f * space)
                << "\"" << knobs[i]->captionSlot().text << "\" and \"" << knobs[i + 1]->captionSlot().text
                << "\" stand " << gap << " px apart; a word space is " << space << " px";
        }
    }
}
