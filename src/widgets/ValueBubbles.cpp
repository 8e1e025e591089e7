/*
 * Puts slider value bubbles on a shared layer inside the window. makeLayer marks a component as
 * that layer, layerFor searches the ancestors' children for it, and enable points a slider's popup
 * display there.
 */
#include "ValueBubbles.h"

namespace ValueBubbles
{
    void makeLayer (juce::Component& layer)
    {
        layer.setComponentID (layerId);
        layer.setInterceptsMouseClicks (false, false);
        layer.setAlwaysOnTop (true);
    }

    juce::Component* layerFor (juce::Component& c)
    {
        for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (auto* layer = p->findChildWithID (layerId))
                return layer;

        auto* top = c.getTopLevelComponent();
        return top != &c ? top : nullptr;
    }

    void enable (juce::Slider& slider)
    {
        slider.setPopupDisplayEnabled (true, true, layerFor (slider), 600);
    }
}
