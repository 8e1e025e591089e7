#include "editor/EditorTestSupport.h"
#include "look/DisplayColours.h"
#include "look/ORV1Look.h"
#include "look/Styling.h"
#include "plugin/ValueTexts.h"
#include "widgets/LcdKnob.h"
#include "widgets/LcdSelector.h"
#include "widgets/PreviewButton.h"

#include <gtest/gtest.h>

// Draws every widget in every display colour, as a page would hold them, and
// writes one PNG per display colour for a reviewer to look at:
// <build>/snapshots/widgets-<colour>.png.

namespace
{
    juce::String offsetText (int v)   { return v > 64 ? "+" + juce::String (v - 64) : juce::String (v - 64); }
    juce::String plainText (int v)    { return juce::String (v); }

    /** A sheet of the widgets in their states, on the editor's background. */
    struct Sheet : juce::Component
    {
        ORV1Look look;

        LcdSelector selector { 15.0f }, dimmedSelector { 15.0f }, longSelector { 14.0f };

        LcdKnob cutoff     { "CUTOFF", offsetText },
                resonance  { "RESONANCE", offsetText },
                time       { "TIME", reverbTimeText },
                portaTime  { "PORTA TIME", plainText },
                send       { "SEND TO REVERB", chorusSendText },
                tune       { "MASTER TUNE", masterTuneText };

        PreviewButton play { "" }, playDown { "" }, preview { "Preview" };
        juce::TextButton toggleOff { "ON" }, toggleOn { "ON" }, page { "Effects" };

        // Two of the look's own drawings beside the widgets: a part row's
        // level bar and the drum-note list's LCD colours.
        juce::Slider levelBar { juce::Slider::LinearBar, juce::Slider::NoTextBox };
        juce::ListBox noteList;

        explicit Sheet (int displayColour)
        {
            look.setDisplayColour (displayColour);
            setLookAndFeel (&look);
            setSize (560, 200);

            // Children first: styling and typed entries take their colours
            // from the look they find through their parents.
            for (auto* c : std::initializer_list<juce::Component*> { &selector, &dimmedSelector, &longSelector,
                                                                     &cutoff, &resonance, &time, &portaTime, &send, &tune,
                                                                     &play, &playDown, &preview, &toggleOff, &toggleOn, &page,
                                                                     &levelBar, &noteList })
                addAndMakeVisible (c);

            selector.setText ("Large Hall");
            dimmedSelector.setText ("Chorus 3");
            dimmedSelector.setDimmed (true);
            longSelector.setText ("001 Acoustic Grand Piano with a long name");
            selector.setBounds (10, 10, 170, 26);
            dimmedSelector.setBounds (190, 10, 170, 26);
            longSelector.setBounds (370, 10, 180, 26);

            cutoff.setBipolar (true);
            cutoff.setValue (64);
            resonance.setBipolar (true);
            resonance.setValue (30);
            time.setValue (100);
            portaTime.setValue (20);
            portaTime.setDimmed (true);
            send.setValue (127);
            tune.slider.setRange (4153, 4662, 1);
            tune.setBipolar (true);
            tune.setValue (4500);

            int x = 10;

            for (auto* knob : { &cutoff, &resonance, &time, &portaTime, &send, &tune })
            {
                knob->setBounds (x, 50, 84, 84);
                x += 90;
            }

            // A value being typed over the time knob.
            time.entry.beginEdit (time.getValueArea(), "2,5 s");

            play.setBounds (10, 150, 30, 24);
            playDown.setBounds (50, 150, 30, 24);
            preview.setBounds (90, 148, 84, 28);

            for (auto* toggle : { &toggleOff, &toggleOn })
            {
                toggle->setClickingTogglesState (true);
                styleAccentButton (*toggle);
            }

            toggleOn.setToggleState (true, juce::dontSendNotification);
            toggleOff.setBounds (190, 150, 50, 24);
            toggleOn.setBounds (250, 150, 50, 24);
            page.setBounds (310, 148, 90, 28);

            levelBar.setRange (0, 127, 1);
            levelBar.setValue (100, juce::dontSendNotification);
            levelBar.setColour (juce::Slider::trackColourId, juce::Colour (0xFF5FA8D3));
            levelBar.setBounds (420, 152, 130, 16);
            styleLcdList (noteList);
            noteList.setOutlineThickness (1);
            noteList.setBounds (10, 186, 540, 8);

            // After adding: a button takes its state from the mouse when it
            // becomes visible.
            playDown.setState (juce::Button::buttonDown);
        }

        ~Sheet() override
        {
            playDown.setState (juce::Button::buttonNormal);
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (look.getPalette().background);
        }
    };

    int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getRed() - colour.getRed()) <= 8 && std::abs (p.getGreen() - colour.getGreen()) <= 8
                     && std::abs (p.getBlue() - colour.getBlue()) <= 8)
                    ++count;
            }

        return count;
    }
}

TEST (WidgetSnapshot, EachWidgetInEachDisplayColour)
{
    const auto folder = juce::File (ORVANTA_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());

    for (int index = 0; index < 4; ++index)
    {
        const auto key = juce::String (displayColours[(size_t) index].key);
        SCOPED_TRACE (key);

        Sheet sheet (index);
        const auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 2.0f);
        ASSERT_EQ (image.getWidth(), 1120);

        ASSERT_TRUE (writeSnapshot (image, "widgets-" + key));
        EXPECT_GT (folder.getChildFile ("widgets-" + key + ".png").getSize(), 0);

        // Not compared with a reference image, but the accent must be where
        // the LCD text is (the selector's text, a knob's value), on the toggle
        // that is on, and the typed entry wears the LCD colours.
        const auto& palette = sheet.look.getPalette();
        const auto scaled = [] (juce::Component& c) { return c.getBounds() * 2; };
        EXPECT_GT (pixelsNear (image, scaled (sheet.selector), palette.accent), 20);
        EXPECT_GT (pixelsNear (image, scaled (sheet.send), palette.accent), 20);
        EXPECT_GT (pixelsNear (image, scaled (sheet.selector), palette.lcdFill), 1000);
        EXPECT_GT (pixelsNear (image, scaled (sheet.toggleOn), palette.accent), 1000);
        EXPECT_GT (pixelsNear (image, scaled (sheet.time.entry) + sheet.time.getPosition() * 2, palette.lcdFill), 1000);
        EXPECT_EQ (image.getPixelAt (2, 2), palette.background);
    }
}
