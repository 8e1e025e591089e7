#include "ORV1Editor.h"

#include "editor/Panel.h"
#include "look/PaletteOf.h"
#include "look/Styling.h"
#include "plugin/ORV1Processor.h"

#include <algorithm>

ORV1Editor::ORV1Editor (ORV1Processor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    // Applying the resize limits below stores 0.75 in the processor, so the
    // scale to open at is read first.
    const double openingScale = processor.uiScale.load();

    setLookAndFeel (&look);
    Lang::listeners().push_back (this);

    // The panel is laid out before it joins the editor, so its button widths
    // are measured in the framework's default look, whatever the editor's
    // look draws them with; the layout then never changes.
    panel = std::make_unique<Panel> (processor);
    panel->setBounds (0, 0, designWidth, designHeight);
    addAndMakeVisible (*panel);
    panel->refresh();

    setDisplayColour (processor.displayColour.load());

    setResizable (true, true);
    setResizeLimits (juce::roundToInt (designWidth * minimumScale), juce::roundToInt (designHeight * minimumScale),
                     juce::roundToInt (designWidth * maximumScale), juce::roundToInt (designHeight * maximumScale));
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setScale (openingScale);

    startTimer (refreshMilliseconds);
}

ORV1Editor::~ORV1Editor()
{
    stopTimer();

    auto& listeners = Lang::listeners();
    listeners.erase (std::remove (listeners.begin(), listeners.end(), static_cast<Lang::Listener*> (this)),
                     listeners.end());

    // A menu still open in this editor's look would stay up, in the
    // framework's look and answering nobody, until the mouse next moved over
    // it: close it with the editor. A menu is open in one window at a time,
    // so another editor's is seldom open then, and loses only its menu.
    juce::PopupMenu::dismissAllActiveMenus();

    // The look dies after the panel: nothing may still point at it then.
    setLookAndFeel (nullptr);
    sendLookAndFeelChange();
}

void ORV1Editor::setScale (double scale)
{
    const double s = juce::jlimit (minimumScale, maximumScale, scale);
    setSize (juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s));
}

void ORV1Editor::setDisplayColour (int index)
{
    look.setDisplayColour (index);
    restyleChildren (*this);
    sendLookAndFeelChange();
    repaint();
}

void ORV1Editor::paint (juce::Graphics& g)
{
    g.fillAll (paletteOf (*this).background);
}

void ORV1Editor::resized()
{
    scalePanelToWidth();
}

void ORV1Editor::scalePanelToWidth()
{
    // Only the width decides: a host that ignores the aspect ratio gets the
    // background below the panel rather than a distorted panel.
    const double s = getWidth() / (double) designWidth;

    if (panel != nullptr)
        panel->setTransform (juce::AffineTransform::scale ((float) s));

    processor.uiScale.exchange (s);
}

void ORV1Editor::timerCallback()
{
    panel->refresh();
}

void ORV1Editor::languageChanged()
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ORV1Editor> (this)]
    {
        if (safeThis != nullptr)
            safeThis->rebuildPanel();
    });
}

void ORV1Editor::rebuildPanel()
{
    const int page = panel->getPage();
    const int part = panel->getEditedPart();

    // The new panel is built before the old one goes, so every text is
    // translated anew; the old panel and its children die on the reset.
    auto fresh = std::make_unique<Panel> (processor);
    panel = std::move (fresh);
    panel->setBounds (0, 0, designWidth, designHeight);
    addAndMakeVisible (*panel);

    if (page == 2)
        panel->editPart (part);
    else
        panel->showPage (page);

    panel->refresh();
    setDisplayColour (look.getDisplayColour());
    scalePanelToWidth();
}
