#pragma once

#include "state/EffectSettings.h"
#include "state/SystemSettings.h"
#include "widgets/LcdKnob.h"
#include "widgets/LcdSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** The effects page: the reverb and chorus settings that all four outputs
    share, and master volume, tune and key shift.

    The page keeps no settings of its own. It reads them through the getters,
    writes every change as a whole structure through the setters and then
    shows what it reads back, so the engine, host automation and MIDI all
    show here within one refresh. Choosing a type loads the type's GM2
    defaults. The knobs show the host parameters' value texts.

    Message thread only.
*/
class EffectsPage  : public juce::Component
{
public:
    EffectsPage (std::function<EffectSettings()> getEffects,
                 std::function<void (const EffectSettings&)> setEffects,
                 std::function<SystemSettings()> getSystem,
                 std::function<void (const SystemSettings&)> setSystem);

    ~EffectsPage() override;

    /** [message] Copies the current settings into the controls; called by
        the panel's timer while the page is shown. */
    void refresh();

    /** [message] The type menus, opened by a click on the type selectors. */
    void showReverbMenu();
    void showChorusMenu();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** [message] Every text the page paints itself (section titles in bold,
        subtitles, type captions, the help text), in its own coordinates. */
    std::vector<TextSlot> captionSlots() const;

private:
    friend struct EffectsPageInspector;     // the tests' view of the controls

    void changeEffects (const std::function<void (EffectSettings&)>& modify);
    void changeSystem (const std::function<void (SystemSettings&)>& modify);

    juce::PopupMenu makeReverbMenu() const;
    juce::PopupMenu makeChorusMenu() const;
    void chooseReverbType (int result);
    void chooseChorusType (int result);

    void drawSection (juce::Graphics&, juce::Rectangle<int> area) const;
    static void addSectionCaptions (std::vector<TextSlot>&, juce::Rectangle<int> area, const juce::String& title,
                                    const juce::String& subtitle, bool withTypeCaption);

    std::function<EffectSettings()> getEffects;
    std::function<void (const EffectSettings&)> setEffects;
    std::function<SystemSettings()> getSystem;
    std::function<void (const SystemSettings&)> setSystem;

    EffectSettings shown;
    bool updating = false;

    juce::TextButton reverbOnButton { "ON" }, chorusOnButton { "ON" };
    std::unique_ptr<LcdSelector> reverbTypeSelector, chorusTypeSelector;
    std::unique_ptr<LcdKnob> timeKnob, rateKnob, depthKnob, feedbackKnob, sendKnob;
    std::unique_ptr<LcdKnob> volumeKnob, tuneKnob, keyShiftKnob;
    juce::Rectangle<int> reverbArea, chorusArea, systemArea, helpArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsPage)
};
