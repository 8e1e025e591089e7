#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Where the value bubbles of the editor's sliders show: inside the
    editor's window, on a layer that lies over the panel and lets every
    mouse event through, rather than in desktop windows of their own (which
    a desktop without a compositor shows on a black rectangle).

    The panel holds one layer, marked with layerId; a slider finds it among
    the children of its ancestors. */
namespace ValueBubbles
{
    inline const juce::String layerId { "valueBubbles" };

    /** [message] Makes the component a bubble layer: marked, above its
        siblings, and never the target of a mouse event. The owner sizes it
        over the area where bubbles may show. */
    void makeLayer (juce::Component& layer);

    /** [message] The layer for a slider inside c: the nearest child marked
        layerId of c's ancestors; else c's top-level component; null while c
        has no parent (its bubble then goes on the desktop). */
    juce::Component* layerFor (juce::Component& c);

    /** [message] Shows the slider's value bubble while it is dragged and
        when the mouse rests on it for 600 ms, in the layer for the slider.
        Called again whenever the slider's place in the hierarchy changes. */
    void enable (juce::Slider& slider);
}
