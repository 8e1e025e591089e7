// The editor's popup menus as they open on a display (run under Xvfb): each
// a window of its own on the desktop, outside the editor, drawn in the
// editor's look and display colour.

#include "ScreenOfTheDisplay.h"
#include "WindowTestSupport.h"

#include "editor/PartRowInspector.h"
#include "look/DisplayColours.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/Palette.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image drawn (juce::Component& window)
    {
        return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    }

    // The menu's items, top to bottom, in the window's coordinates.
    std::vector<juce::Rectangle<int>> itemAreas (juce::Component& window)
    {
        std::vector<juce::Rectangle<int>> areas;

        for (auto* item : window.getChildren())
            areas.push_back (item->getBounds());

        return areas;
    }

    // Clicks a component of the editor as the window system reports it.
    void click (WindowedEditor& e, juce::Component& c)
    {
        const auto at = e.editor().getLocalPoint (&c, c.getLocalBounds().getCentre());
        WindowMouse mouse (e.editor());
        mouse.press (at);
        mouse.release (at);
    }

    Held<> waitForMenus (WindowedEditor& e, size_t count)
    {
        return ::waitForMenus (e.editor(), count);
    }

    void closeMenus (WindowedEditor& e)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (waitForMenusClosed (e.editor())) << "a menu stayed open";
    }

    // The first and last columns of an item's ink, in the item's
    // coordinates, inside a margin that keeps the menu's frame out; the
    // item's own background is taken at the margin's right end.
    juce::Range<int> inkSpan (const juce::Image& image, juce::Rectangle<int> item, int margin)
    {
        const auto background = image.getPixelAt (item.getRight() - margin, item.getCentreY());
        const auto inkAt = [&] (int x)
        {
            for (int y = item.getY(); y < item.getBottom(); ++y)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen())
                      + std::abs (p.getBlue() - background.getBlue()) > 150)
                    return true;
            }

            return false;
        };

        int first = item.getX() + margin, last = item.getRight() - margin;

        while (first < last && ! inkAt (first))  ++first;
        while (last > first && ! inkAt (last))   --last;

        return { first - item.getX(), last - item.getX() + 1 };
    }

    int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;

        return n;
    }

    // The leftmost column of an item, from x0 on, that holds a pixel clearly
    // apart from the item's own background (taken at its right end); -1 for
    // none.
    int firstInkColumn (const juce::Image& image, juce::Rectangle<int> item, int x0)
    {
        const auto background = image.getPixelAt (item.getRight() - 3, item.getCentreY());

        for (int x = item.getX() + x0; x < item.getRight(); ++x)
            for (int y = item.getY(); y < item.getBottom(); ++y)
            {
                const auto p = image.getPixelAt (x, y);
                const auto distance = std::abs (p.getRed() - background.getRed())
                                    + std::abs (p.getGreen() - background.getGreen())
                                    + std::abs (p.getBlue() - background.getBlue());
                if (distance > 150)
                    return x - item.getX();
            }

        return -1;
    }
}

TEST (MenusInTheLook, MenusWearThePopupFillTheAccentHighlightAndThe14pxFont)
{
    for (const int colour : { 0, 2 })
    {
        const juce::String key (displayColours[(size_t) colour].key);
        SCOPED_TRACE (key);
        WindowedEditor e (colour);
        const auto accent = makePalette (colour).accent;

        // A part row's output menu, opened by the mouse; the arrow key
        // highlights its first item.
        click (e, PartRowInspector::output (*e.panel().rows[0]));
        auto menu = waitForMenus (e, 1);
        ASSERT_NE (menu, nullptr) << "no output menu";
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        dispatchPendingMessages();
        ASSERT_NE (menu, nullptr) << "the output menu closed by itself after the arrow key";

        const auto image = drawn (*menu);
        writeSnapshot (image, "menu-output-" + key);
        const auto items = itemAreas (*menu);
        ASSERT_EQ (items.size(), 4u);

        for (const auto& item : items)
            EXPECT_GE ((item.getHeight() - 2) / 1.3f, LookFonts::regular (14.0f).getHeight())
                << "items tall enough for the 14 px menu font";

        // The right ends of the items hold no text, tick or arrow.
        const auto rightEnd = [] (juce::Rectangle<int> item) { return juce::Point (item.getRight() - 4, item.getCentreY()); };
        EXPECT_EQ (image.getPixelAt (rightEnd (items[0]).x, rightEnd (items[0]).y), accent) << "highlighted item";
        EXPECT_EQ (image.getPixelAt (rightEnd (items[1]).x, rightEnd (items[1]).y), juce::Colour (LookColours::popupFill));
        EXPECT_EQ (image.getPixelAt (menu->getWidth() / 2, menu->getHeight() - 2), juce::Colour (LookColours::popupFill))
            << "inside the menu's frame, below its items";
        EXPECT_GT (pixelsOf (image, items[0], juce::Colour (LookColours::textDark)), 0) << "dark text on the accent";
        EXPECT_EQ (pixelsOf (image, items[1], accent), 0) << "only the highlighted item wears the accent";
        closeMenus (e);

        // The other menus, each opened as the user opens it: the presenter's
        // (sound bank), the language button's and the effects page's.
        auto& panel = e.panel();
        const std::vector<std::pair<const char*, std::function<void()>>> openers {
            { "sound bank",  [&] { panel.soundBankButton.triggerClick(); } },
            { "language",    [&] { click (e, panel.languageButton); } },
            { "reverb type", [&] { panel.showPage (ORV1Editor::Panel::effectsPageIndex); panel.effectsPage->showReverbMenu(); } },
            { "chorus type", [&] { panel.effectsPage->showChorusMenu(); } },
        };

        for (const auto& [name, open] : openers)
        {
            SCOPED_TRACE (name);
            open();
            menu = waitForMenus (e, 1);
            ASSERT_NE (menu, nullptr) << "no menu";
            const auto other = drawn (*menu);
            const auto otherItems = itemAreas (*menu);
            ASSERT_FALSE (otherItems.empty());
            EXPECT_EQ (other.getPixelAt (rightEnd (otherItems.back()).x, rightEnd (otherItems.back()).y),
                       juce::Colour (LookColours::popupFill));
            EXPECT_EQ (otherItems.back().getHeight(), items[0].getHeight());
            closeMenus (e);
        }
    }
}

TEST (MenusInTheLook, VariationsStandIndentedUnderTheirProgram)
{
    WindowedEditor e;

    // Row 1's instrument menu; its first submenu (the piano family) opened
    // from the keyboard.
    click (e, PartRowInspector::instrument (*e.panel().rows[0]));
    auto menu = waitForMenus (e, 1);
    ASSERT_NE (menu, nullptr) << "no instrument menu";
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    auto pianos = waitForMenus (e, 2);
    ASSERT_NE (pianos, nullptr) << "no family submenu";

    const auto image = drawn (*pianos);
    writeSnapshot (image, "menu-instrument-pianos");
    const auto items = itemAreas (*pianos);
    ASSERT_GE (items.size(), 2u);

    // "001  Acoustic Grand Piano" (ticked: the part plays it), then its
    // first variation; the text starts past the tick column.
    const auto font = LookFonts::regular (14.0f);
    const int textStart = 20;
    const auto capital = firstInkColumn (image, items[0], textStart);
    const auto variation = firstInkColumn (image, items[1], textStart);
    ASSERT_GE (capital, textStart);
    ASSERT_GE (variation, textStart);

    // The variation's name starts where nine spaces end, near the capital's
    // name after "001" and two spaces.
    const auto nameOfCapital = capital + juce::roundToInt (font.getStringWidthFloat ("001  "));
    EXPECT_GE (variation - capital, juce::roundToInt (font.getStringWidthFloat ("001")));
    EXPECT_NEAR (variation, nameOfCapital, 6);
    closeMenus (e);
}

TEST (MenusInTheLook, AHighlightedVariationWearsTheAccentAndTheDarkText)
{
    // An indented variation draws its own text: highlighted, it must take
    // the highlight's dark text as every other item does, never the plain
    // light text that vanishes into the accent.
    for (const int colour : { 0, 2 })
    {
        const juce::String key (displayColours[(size_t) colour].key);
        SCOPED_TRACE (key);
        WindowedEditor e (colour);
        const auto accent = makePalette (colour).accent;

        click (e, PartRowInspector::instrument (*e.panel().rows[0]));
        auto menu = waitForMenus (e, 1);
        ASSERT_NE (menu, nullptr) << "no instrument menu";
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        auto pianos = waitForMenus (e, 2);
        ASSERT_NE (pianos, nullptr) << "no family submenu";

        // The submenu opens on its first item, the program; one down is
        // its first variation.
        pianos->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        dispatchPendingMessages();
        ASSERT_NE (pianos, nullptr) << "the submenu closed by itself after the arrow key";

        const auto image = drawn (*pianos);
        writeSnapshot (image, "menu-instrument-variation-" + key);
        const auto items = itemAreas (*pianos);
        ASSERT_GE (items.size(), 2u);

        const auto rightEnd = [&image] (juce::Rectangle<int> item) { return image.getPixelAt (item.getRight() - 4, item.getCentreY()); };
        ASSERT_EQ (rightEnd (items[1]), accent) << "the variation is highlighted";
        EXPECT_NE (rightEnd (items[0]), accent);
        // Inside the highlight, clear of its edges, where the text stands.
        const auto text = items[1].withTrimmedLeft (20).reduced (4, 2);
        EXPECT_TRUE (anyPixel (image, text, juce::Colour (LookColours::textDark))) << "dark text on the accent";
        EXPECT_FALSE (anyPixel (image, text, juce::Colour (LookColours::textLight))) << "no light text on the accent";
        EXPECT_TRUE (anyPixel (image, items[0], juce::Colour (LookColours::textLight))) << "the program's light text on the fill";
        closeMenus (e);
    }
}

// The host closes the editor, and with it the look, while a menu in that
// look is open: the menu closes too, drawing nothing with the dead look, and
// its answer changes nothing.
TEST (MenusInTheLook, AMenuOpenWhenTheEditorClosesGoesWithIt)
{
    auto e = std::make_unique<WindowedEditor> (2);
    auto& harness = e->harness;
    const auto outputBefore = harness.processor.getSynthState().output[0];

    click (*e, PartRowInspector::output (*e->panel().rows[0]));
    auto menu = waitForMenus (*e, 1);
    ASSERT_NE (menu, nullptr) << "no output menu";
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    e->view.reset();

    if (menu != nullptr)
        menu->repaint();

    EXPECT_TRUE (runUntil ([&] { return menu == nullptr || ! menu->isVisible(); }));

    if (menu != nullptr)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    dispatchPendingMessages();
    harness.process();
    EXPECT_EQ (harness.processor.getSynthState().output[0], outputBefore);
    e.reset();
}

// The items' text is drawn in the 14 px "Regular" font, not shrunk to fit
// the item: measured as the width of its ink in the menu window.
TEST (MenusInTheLook, ItemTextIsDrawnInThe14pxFont)
{
    WindowedEditor e;
    e.panel().performanceButton.triggerClick();
    auto menu = waitForMenus (e, 1);
    ASSERT_NE (menu, nullptr) << "no performance menu";

    const auto image = drawn (*menu);
    writeSnapshot (image, "menu-performance");
    const auto items = itemAreas (*menu);
    ASSERT_EQ (items.size(), 2u);

    const auto font = LookFonts::regular (14.0f);
    const juce::StringArray texts { "Load performance...", "Save performance..." };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (texts[i]);
        const auto ink = inkSpan (image, items[(size_t) i], 8);
        const auto inkWidth = (float) ink.getLength();
        EXPECT_NEAR (inkWidth, font.getStringWidthFloat (texts[i]), 3.0f)
            << "at 12.3 px it would be " << font.withHeight (12.3f).getStringWidthFloat (texts[i]);
    }

    closeMenus (e);
}

// The instrument selector that opened a menu loses its hover outline on the
// screen once the menu is dismissed by a click elsewhere, though the menu
// kept the mouse's leaving from it.
TEST (MenusInTheLook, TheHoverOutlineEndsWhenAClickElsewhereDismissesTheMenu)
{
    WindowedEditor e;
    auto& selector = PartRowInspector::instrument (*e.panel().rows[0]);
    const auto area = e.editor().getLocalArea (&selector, selector.getLocalBounds());
    const InputHandedBackAfterwards handBack;
    movePointerTo ({ 1, 1 });
    const auto onScreen = [&] { return grabScreen (selector.getScreenBounds()); };
    const auto asDrawn = [&] { return e.editor().createComponentSnapshot (area); };

    // The pointer comes over the selector, then clicks it, and then clicks
    // the panel's lower left corner: the display's own events.
    movePointerTo (selector.getScreenBounds().getCentre());
    ASSERT_TRUE (runUntil ([&] { return selector.isMouseOver(); }));
    const auto hovered = asDrawn();
    ASSERT_TRUE (runUntil ([&] { return differingPixels (onScreen(), hovered) == 0; })) << "the outline shows the hover";
    writeSnapshot (onScreen(), "screen-selector-hovered");

    clickOnScreen (selector.getScreenBounds().getCentre());
    ASSERT_NE (waitForMenus (e, 1), nullptr) << "no instrument menu";

    clickOnScreen (e.editor().getScreenBounds().getBottomLeft() + juce::Point<int> (6, -6));
    ASSERT_TRUE (runUntil ([&] { return findMenuWindow (e.editor()) == nullptr; })) << "the click dismissed the menu";

    const auto plain = asDrawn();
    ASSERT_GT (differingPixels (plain, hovered), 0) << "the hover outline differs from the plain one";
    EXPECT_TRUE (runUntil ([&] { return differingPixels (onScreen(), plain) == 0; }))
        << differingPixels (onScreen(), hovered) << " pixels still as hovered";
    writeSnapshot (onScreen(), "screen-selector-after-the-menu");
}
