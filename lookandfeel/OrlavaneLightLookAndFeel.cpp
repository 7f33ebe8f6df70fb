#include "OrlavaneLightLookAndFeel.h"
#include "GlyphFallbackTypeface.h"

namespace
{
    // Most backgrounds are this base lifted or lowered, while tabs, alert windows, slider text
    // boxes and the popup's highlighted text use it unchanged.
    const juce::Colour base { 0xff102030 };
    // The family names the look asks for, which installedFaceFor() replaces with what the machine
    // has.
    const juce::String calibri { "Calibri" };
    const juce::String consolas { "Consolas" };

    // The first family of the list that this machine has; with none of them, the
    // placeholder that lets the platform pick a face of the same kind.
    juce::String firstInstalled (const juce::StringArray& installed, std::initializer_list<const char*> families,
                                 const juce::String& placeholder)
    {
        // The list order is the preference, and a family matches only by its exact, case-sensitive
        // name.
        for (auto* family : families)
            if (installed.contains (family))
                return family;

        return placeholder;
    }

    juce::Path plainRectangle (float x, float y, float w, float h)
    {
        juce::Path p;
        // Corner sizes of zero leave the corners square, so the path is the plain rectangle x, y,
        // w, h.
        p.addRoundedRectangle (x, y, w, h, 0.0f, 0.0f, true, true, true, true);
        return p;
    }
}

// Labels are never drawn smaller than labelHeight, and button and switch captions never taller
// than buttonHeight.
OrlavaneLightLookAndFeel::OrlavaneLightLookAndFeel (float labelHeight, float buttonHeight)
    : labelFontHeight (labelHeight),
      buttonFontHeight (buttonHeight)
{
    namespace C = juce::Colours;

    // One look at the installed families serves both names.
    const auto installed = juce::Font::findAllTypefaceNames();
    // On a machine with Carlito and DejaVu Sans but no Calibri, Carlito is taken; with none of the
    // four, the platform's default sans-serif name is used.
    sansSerifStandIn = firstInstalled (installed, { "Calibri", "Carlito", "DejaVu Sans", "Liberation Sans" },
                                       juce::Font::getDefaultSansSerifFontName());
    monospacedStandIn = firstInstalled (installed, { "Consolas", "DejaVu Sans Mono", "Liberation Mono" },
                                        juce::Font::getDefaultMonospacedFontName());

    setDefaultSansSerifTypefaceName (calibri);
    // Left empty where DejaVu Sans is absent, which turns the glyph fallback in
    // getTypefaceForFont() off.
    fallbackFamily = installed.contains ("DejaVu Sans") ? juce::String ("DejaVu Sans") : juce::String();

    setColour (tabBackgroundColourId, base);
    setColour (juce::AlertWindow::backgroundColourId, base);
    setColour (juce::AlertWindow::outlineColourId, C::orange);
    setColour (juce::AlertWindow::textColourId, C::white);
    // The switches in drawToggleButton() take their face from this colour too.
    setColour (juce::TextButton::buttonColourId, base.brighter (0.2f));
    setColour (juce::TextButton::buttonOnColourId, base.brighter (0.2f));
    setColour (juce::TextButton::textColourOnId, C::black);
    setColour (juce::TextButton::textColourOffId, C::white);
    setColour (juce::ToggleButton::textColourId, C::cyan);
    setColour (juce::ListBox::outlineColourId, C::orange);
    setColour (juce::ListBox::backgroundColourId, base.brighter (0.2f));
    setColour (juce::ListBox::textColourId, C::white);
    setColour (juce::ComboBox::outlineColourId, C::orange);
    setColour (juce::ComboBox::backgroundColourId, base.brighter (0.2f));
    setColour (juce::ComboBox::textColourId, C::white);
    setColour (juce::ComboBox::buttonColourId, C::orange);
    setColour (juce::ComboBox::arrowColourId, C::chocolate);
    setColour (juce::ScrollBar::trackColourId, C::darkorange);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffbbbbdd));
    setColour (juce::ScrollBar::backgroundColourId, base.darker (0.4f));
    setColour (juce::Slider::thumbColourId, C::cyan);
    setColour (juce::Slider::trackColourId, juce::Colour (0x7f000000));
    setColour (juce::Slider::textBoxOutlineColourId, C::lightgrey);
    setColour (juce::Slider::rotarySliderFillColourId, C::cyan);
    setColour (juce::Slider::rotarySliderOutlineColourId, C::darkorange);
    setColour (juce::Slider::textBoxBackgroundColourId, base);
    setColour (juce::Slider::textBoxTextColourId, C::cyan);
    setColour (juce::ProgressBar::backgroundColourId, C::white.withAlpha (0.6f));
    // Green at alpha 0.7: withAlpha rounds 178.5 down to 0xb2; the scheme's value is 0xb3.
    setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xb3008000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffeef5f8));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xbfa4c2ce));
    setColour (juce::PopupMenu::highlightedTextColourId, base);
    // This reads back the button colour set above, so it has to stay after that line.
    setColour (juce::TextEditor::focusedOutlineColourId, findColour (juce::TextButton::buttonColourId));
    setColour (juce::TextEditor::highlightColourId, C::white);
    setColour (juce::TextEditor::textColourId, C::white);
    setColour (juce::TextEditor::backgroundColourId, base.brighter (0.4f));
    setColour (juce::Label::textColourId, C::white);
}

OrlavaneLightLookAndFeel::~OrlavaneLightLookAndFeel() = default;

//==============================================================================
juce::Font OrlavaneLightLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // With a button 20 pixels high the cap is 16: a larger buttonFontHeight is cut to 16, and a
    // smaller one is kept.
    return juce::Font (juce::jmin (buttonFontHeight, (float) buttonHeight * 0.8f));
}

void OrlavaneLightLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                 bool isMouseOverButton, bool /*isButtonDown*/)
{
    // The switches are flat push buttons; their colours come from this table only, so a
    // colour set on a button cannot turn a switch into something that reads differently.
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    auto face = findColour (juce::TextButton::buttonColourId);

    // Hover lifts the face by 0.2, and the pressed state changes nothing here.
    if (isMouseOverButton)
        face = face.brighter (0.2f);

    // The top edge is brighter and the bottom darker, filled one pixel in from each side.
    g.setGradientFill (juce::ColourGradient (face.brighter (0.2f), 0.0f, 0.0f,
                                             face.darker (0.25f), 0.0f, h, false));
    g.fillPath (plainRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f));

    auto captionColour = findColour (juce::ToggleButton::textColourId);

    if (button.getToggleState())
    {
        // A radial gradient, white at the centre and orange at the distance of the bottom-right
        // corner, fills an inner rectangle inset by 4 pixels.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, w * 0.5f, h * 0.5f,
                                                 juce::Colours::orange, w, h, true));
        g.fillPath (plainRectangle (4.0f, 4.0f, w - 8.0f, h - 8.0f));
        // When on, the caption takes textColourOnId darkened by 0.9 in place of the toggle's text
        // colour.
        captionColour = findColour (juce::TextButton::textColourOnId).darker (0.9f);
    }

    g.setColour (captionColour);
    // The caption is at most buttonFontHeight and at most 60% of the switch's height, so a switch
    // 20 pixels high gets at most 12.
    g.setFont (juce::Font (juce::jmin (buttonFontHeight, h * 0.6f)));
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                juce::Justification::centred, false);
}

void OrlavaneLightLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&,
                                            float x, float y, float w, float h,
                                            bool ticked, bool isEnabled,
                                            bool /*isMouseOverButton*/, bool isButtonDown)
{
    juce::Path box;
    // The box lives in a 9 by 9 unit space as a 6-unit square 2 units down, and toBox scales that
    // to w by h at x, y; with w and h of 18, it is 12 pixels square, starting 4 below y.
    box.addRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f, 1.0f, true, true, true, true);

    const auto toBox = juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y);

    // The fill alpha is 0.3 while pressed and 0.1 otherwise, and a disabled box is faint grey
    // whatever its state.
    g.setColour (isEnabled ? juce::Colours::blue.withAlpha (isButtonDown ? 0.3f : 0.1f)
                           : juce::Colours::lightgrey.withAlpha (0.1f));
    g.fillPath (box, toBox);

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.strokePath (box, juce::PathStrokeType (0.9f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), toBox);

    // A ticked box is filled solid orange over its outline, with no tick mark, and a disabled box
    // never shows as ticked.
    if (ticked && isEnabled)
    {
        g.setColour (juce::Colours::orange);
        g.fillPath (box, toBox);
    }
}

juce::Font OrlavaneLightLookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();

    // The height is only ever raised: a label asking for a larger font keeps it.
    if (font.getHeight() < labelFontHeight)
        font.setHeight (labelFontHeight);

    return font;
}

//==============================================================================
void OrlavaneLightLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using S = juce::Slider;

    // The thumb is drawn 2 pixels inside the radius the slider reports.
    const auto r = (float) (getSliderThumbRadius (slider) - 2);
    const auto enabled = slider.isEnabled();

    // An enabled slider with focus has its saturation raised 1.3 times, and otherwise it is
    // lowered to 0.9; pressing, or else hovering, then shifts the colour towards its contrast by
    // 0.2 or 0.1.
    auto knob = slider.findColour (S::thumbColourId)
                      .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f);

    if (slider.isMouseButtonDown() && enabled)
        knob = knob.contrasting (0.2f);
    else if (slider.isMouseOverOrDragging() && enabled)
        knob = knob.contrasting (0.1f);

    const auto outline = enabled ? 0.8f : 0.3f;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    // A single-value linear slider gets a flat bar 2r wide and r high, centred on its position and
    // outlined in silver, and nothing else.
    if (style == S::LinearHorizontal || style == S::LinearVertical)
    {
        const auto cx = style == S::LinearHorizontal ? sliderPos : fx + fw * 0.5f;
        const auto cy = style == S::LinearHorizontal ? fy + fh * 0.5f : sliderPos;
        fillOutlinedRectangle (g, knob, cx - r, cy - r * 0.5f, 2.0f * r, r, juce::Colours::silver);
        return;
    }

    // Three-value sliders also show a sphere at the current value, while two-value sliders show
    // only their two pointers.
    if (style == S::ThreeValueVertical)
        drawGlassSphere (g, fx + fw * 0.5f - r, sliderPos - r, 2.0f * r, knob, outline);
    else if (style == S::ThreeValueHorizontal)
        drawGlassSphere (g, sliderPos - r, fy + fh * 0.5f - r, 2.0f * r, knob, outline);

    // The minimum pointer sits just before the track's centre line, and the maximum pointer just
    // after it, kept from running past the right or bottom edge.
    if (style == S::TwoValueVertical || style == S::ThreeValueVertical)
    {
        const auto sr = juce::jmin (r, fw * 0.4f);
        drawGlassPointer (g, juce::jmax (0.0f, fx + fw * 0.5f - 2.0f * r), minSliderPos - r,
                          2.0f * r, knob, outline, 1);
        drawGlassPointer (g, juce::jmin (fx + fw - 2.0f * r, fx + fw * 0.5f), maxSliderPos - sr,
                          2.0f * r, knob, outline, 3);
    }
    else if (style == S::TwoValueHorizontal || style == S::ThreeValueHorizontal)
    {
        const auto sr = juce::jmin (r, fh * 0.4f);
        drawGlassPointer (g, minSliderPos - sr, juce::jmax (0.0f, fy + fh * 0.5f - 2.0f * r),
                          2.0f * r, knob, outline, 2);
        drawGlassPointer (g, maxSliderPos - r, juce::jmin (fy + fh - 2.0f * r, fy + fh * 0.5f),
                          2.0f * r, knob, outline, 4);
    }
}

void OrlavaneLightLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPosProportional, float rotaryStartAngle,
                                                 float rotaryEndAngle, juce::Slider& slider)
{
    const juce::Colour disabledGrey (0x80808080);

    // The halves are integers, so a 41 by 30 area gives a radius of 15 - 2 = 13.
    const auto radius = (float) juce::jmin (width / 2, height / 2) - 2.0f;
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    const auto rw = radius * 2.0f;
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto enabled = slider.isEnabled();
    const auto over = slider.isMouseOverOrDragging() && enabled;
    // The knob's shapes are built around the origin pointing up, then turned to the value's angle
    // and moved to the centre.
    const auto toKnob = juce::AffineTransform::rotation (angle).translated (cx, cy);

    // Hover or drag makes the fill opaque, and otherwise it is drawn at 0.7 alpha.
    g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderFillColourId).withAlpha (over ? 1.0f : 0.7f)
                         : disabledGrey);

    // Above a 12-pixel radius the knob is a pointer triangle with a round hub inside the outline
    // ring; at 12 or less it is a small ring with a line out to the rim.
    if (radius > 12.0f)
    {
        const auto ir = radius * 0.2f;

        juce::Path pointer;
        // The tip reaches 0.91 of the radius (0.7 times 1.3), so with a radius of 20 the hub's
        // radius is 4 and the tip lies 18.2 out.
        pointer.addTriangle (-ir, 0.0f, 0.0f, -radius * 0.7f * 1.3f, ir, 0.0f);
        pointer.addEllipse (-ir, -ir, ir * 2.0f, ir * 2.0f);
        g.fillPath (pointer, toKnob);

        // Only the ring is drawn: the value shows through the pointer's angle alone.
        juce::Path ring;
        // An inner proportion of 0.7 makes the segment a band from 70% of the radius outwards,
        // covering the rotary range only.
        ring.addPieSegment (cx - radius, cy - radius, rw, rw, rotaryStartAngle, rotaryEndAngle, 0.7f);
        ring.closeSubPath();

        g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderOutlineColourId) : disabledGrey);
        g.strokePath (ring, juce::PathStrokeType (enabled ? (over ? 2.0f : 1.2f) : 0.3f));
    }
    else
    {
        juce::Path knob;
        knob.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
        // The ellipse is replaced by its own outline, stroked at a tenth of the diameter, so the
        // small knob is a ring and not a disc.
        juce::PathStrokeType (rw * 0.1f).createStrokedPath (knob, knob);
        // The value line runs from the centre to the rim, a fifth of the diameter wide.
        knob.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -radius), rw * 0.2f);
        g.fillPath (knob, toKnob);
    }
}

// A new label is made on each call, and the caller owns it.
juce::Label* OrlavaneLightLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    using S = juce::Slider;

    // Bar sliders show their value over the bar itself, so the label has no background and its
    // editor's background is 70% opaque.
    const auto isBar = slider.getSliderStyle() == S::LinearBar || slider.getSliderStyle() == S::LinearBarVertical;
    const auto text = slider.findColour (S::textBoxTextColourId);
    const auto background = slider.findColour (S::textBoxBackgroundColourId);
    const auto outline = slider.findColour (S::textBoxOutlineColourId);

    auto* box = new juce::Label();
    box->setFont (juce::Font (10.0f));
    box->setJustificationType (juce::Justification::centred);
    box->setColour (juce::Label::textColourId, text);
    box->setColour (juce::Label::backgroundColourId, isBar ? juce::Colours::transparentBlack : background);
    box->setColour (juce::Label::outlineColourId, outline);
    box->setColour (juce::TextEditor::textColourId, text);
    box->setColour (juce::TextEditor::backgroundColourId, background.withAlpha (isBar ? 0.7f : 1.0f));
    box->setColour (juce::TextEditor::outlineColourId, outline);
    return box;
}

void OrlavaneLightLookAndFeel::fillOutlinedRectangle (juce::Graphics& g, juce::Colour fill,
                                                      float x, float y, float w, float h,
                                                      juce::Colour outline)
{
    // The 2-pixel stroke is centred on the edges, so it reaches one pixel outside x, y, w, h.
    juce::Path p;
    p.addRectangle (x, y, w, h);

    g.setColour (fill);
    g.fillPath (p);

    g.setColour (outline);
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
int OrlavaneLightLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // 120 pixels, narrowed where more tabs than that allows share the bar, so that every one stays in view.
    const auto& bar = button.getTabbedButtonBar();
    // At least one tab is counted, so the division never meets zero.
    const auto numTabs = juce::jmax (1, bar.getNumTabs());
    // This is each tab's share of the bar with one pixel between neighbours, so a 500-pixel bar
    // with 5 tabs gives (500 - 4) / 5 = 99.
    const auto share = (bar.getWidth() - (numTabs - 1)) / numTabs;
    // A bar too narrow, or not yet laid out, falls back to the full 120.
    return share > 0 ? juce::jmin (120, share) : 120;
}

juce::Colour OrlavaneLightLookAndFeel::tabBaseColour (juce::TabBarButton& button)
{
    // Both tab states start from the bar's background moved 0.15 towards its contrast.
    auto c = button.findColour (tabBackgroundColourId).contrasting (0.15f);

    // Yellow at alpha 0.5: withAlpha rounds 127.5 up, which tints one step redder
    // than the scheme's front tab 0xff99a027.
    if (button.getToggleState())
        c = c.overlaidWith (juce::Colour (0x7fffff00));

    return c;
}

void OrlavaneLightLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g,
                                              bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getActiveArea();
    const auto bkg = tabBaseColour (button);

    // A vertical gradient over the active area, a little lighter at the top and a little darker at
    // the bottom.
    g.setGradientFill (juce::ColourGradient (bkg.brighter (0.1f), 0.0f, (float) area.getY(),
                                             bkg.darker (0.1f), 0.0f, (float) area.getBottom(), false));
    g.fillRect (area);

    // The outline is the bar background darkened by 0.3, not the tab's own colour.
    g.setColour (button.findColour (tabBackgroundColourId).darker (0.3f));
    g.drawRect (area.toFloat(), 1.0f);

    // The caption is fully opaque under the mouse or while pressed, 0.8 at rest and 0.3 when
    // disabled, in whatever colour contrasts most with the tab's base.
    const auto alpha = button.isEnabled() ? (isMouseOver || isMouseDown ? 1.0f : 0.8f) : 0.3f;
    const auto textColour = bkg.contrasting (1.0f).withMultipliedAlpha (alpha);

    // The caption is half the active area's height, and underlined while the tab has keyboard
    // focus.
    juce::Font font ((float) area.getHeight() * 0.5f);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString caption;
    caption.setJustification (juce::Justification::centred);
    caption.append (button.getButtonText().trim(), font, textColour);

    juce::TextLayout layout;
    // The caption is laid out to the active area's width but drawn into the text area.
    layout.createLayout (caption, (float) area.getWidth());
    layout.draw (g, button.getTextArea().toFloat());
}

// Left empty, so no area or line is drawn behind the front tab.
void OrlavaneLightLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

//==============================================================================
void OrlavaneLightLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height,
                                                          const juce::String& text,
                                                          const juce::Justification& position,
                                                          juce::GroupComponent& group)
{
    using juce::MathConstants;

    // Group titles use the label height, so they match the labels.
    const auto textH = labelFontHeight;
    const juce::Font f (textH);

    const auto x = 3.0f;
    // The top edge of the outline runs 3 pixels above the caption's baseline, passing through the
    // caption's line.
    const auto y = f.getAscent() - 3.0f;
    const auto w = juce::jmax (0.0f, (float) width - 6.0f);
    const auto h = juce::jmax (0.0f, (float) height - y - 3.0f);
    // The corner radius is 5, or less for a small box: a box with an outline 6 pixels high gets 3.
    const auto cs = juce::jmin (5.0f, w * 0.5f, h * 0.5f);
    const auto cs2 = cs * 2.0f;

    // The gap is the text width plus 4 pixels on each side, never wider than the straight top edge
    // between the corners less 8, and there is no gap for empty text.
    const auto textW = text.isEmpty() ? 0.0f
                                      : juce::jlimit (0.0f, juce::jmax (0.0f, w - cs2 - 8.0f),
                                                      (float) f.getStringWidth (text) + 8.0f);
    // By default the caption starts 4 pixels after the corner; it is centred or set to the right
    // where position asks for it.
    auto textX = cs + 4.0f;

    if (position.testFlags (juce::Justification::horizontallyCentred))
        textX = cs + (w - cs2 - textW) * 0.5f;
    else if (position.testFlags (juce::Justification::right))
        textX = w - cs - textW - 4.0f;

    // The outline starts at the gap's right end and runs clockwise round the box back to its left
    // end, leaving the top open behind the caption.
    juce::Path p;
    p.startNewSubPath (x + textX + textW, y);
    p.lineTo (x + w - cs, y);
    // Each corner is a quarter arc joined to the line before it, since addCentredArc does not
    // start a new sub-path by default.
    p.addCentredArc (x + w - cs, y + cs, cs, cs, 0.0f, 0.0f, MathConstants<float>::halfPi);
    p.lineTo (x + w, y + h - cs);
    p.addCentredArc (x + w - cs, y + h - cs, cs, cs, 0.0f, MathConstants<float>::halfPi, MathConstants<float>::pi);
    p.lineTo (x + cs, y + h);
    p.addCentredArc (x + cs, y + h - cs, cs, cs, 0.0f, MathConstants<float>::pi, MathConstants<float>::pi * 1.5f);
    p.lineTo (x, y + cs);
    p.addCentredArc (x + cs, y + cs, cs, cs, 0.0f, MathConstants<float>::pi * 1.5f, MathConstants<float>::twoPi);
    p.lineTo (x + textX, y);

    const auto alpha = group.isEnabled() ? 1.0f : 0.5f;

    g.setColour (group.findColour (juce::GroupComponent::outlineColourId).withMultipliedAlpha (alpha));
    g.strokePath (p, juce::PathStrokeType (2.0f));

    g.setColour (group.findColour (juce::GroupComponent::textColourId).withMultipliedAlpha (alpha));
    g.setFont (f);
    // The caption sits in the gap, from the component's top, one font height tall.
    g.drawText (text, juce::roundToInt (x + textX), 0, juce::roundToInt (textW), juce::roundToInt (textH),
                juce::Justification::centred, true);
}

//==============================================================================
juce::String OrlavaneLightLookAndFeel::installedFaceFor (const juce::String& typefaceName) const
{
    // Only these two names are swapped, compared exactly, and any other name passes through
    // unchanged.
    if (typefaceName == calibri)   return sansSerifStandIn;
    if (typefaceName == consolas)  return monospacedStandIn;

    return typefaceName;
}

juce::Typeface::Ptr OrlavaneLightLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto requested = font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName()
                               ? calibri
                               : font.getTypefaceName();

    juce::Font resolved (font);
    resolved.setTypefaceName (installedFaceFor (requested));
    auto face = juce::Font::getDefaultTypefaceForFont (resolved);

    // The face stands alone when there is no fallback family, no face, or when the face already
    // belongs to the fallback family.
    if (fallbackFamily.isEmpty() || face == nullptr || face->getName() == fallbackFamily)
        return face;

    // Characters the face lacks (a musical symbol in a preset name) come from the fallback family.
    juce::Font fallbackFont (resolved);
    fallbackFont.setTypefaceName (fallbackFamily);
    fallbackFont.setTypefaceStyle (fallbackStyleFor (face->getStyle()));
    auto fallback = juce::Font::getDefaultTypefaceForFont (fallbackFont);

    // If the fallback family has no face in that style, the plain face is used alone.
    if (fallback == nullptr)
        return face;

    // A new reference-counted typeface over both faces is made on each call.
    return new GlyphFallbackTypeface (face, fallback);
}

juce::String OrlavaneLightLookAndFeel::fallbackStyleFor (const juce::String& style) const
{
    // DejaVu names its upright face "Book" and its slanted ones "Oblique".
    const auto styles = juce::Font::findAllTypefaceStyles (fallbackFamily);

    // The styles are tried in turn, ignoring case: the face's style as it is, then Italic read as
    // Oblique, then Regular read as Book; "Bold Italic", for example, is also tried as "Bold
    // Oblique".
    for (const auto& candidate : { style, style.replace ("Italic", "Oblique"), style.replace ("Regular", "Book") })
        if (styles.contains (candidate, true))
            return candidate;

    // When nothing matches, Book is used where the family has it, and otherwise its first listed
    // style.
    return styles.contains ("Book") ? juce::String ("Book") : styles[0];
}
