#pragma once

#include "engine/MetronomeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <vector>

/**
    The settings a plug-in host automates (MetronomeSettings::automatable), as
    the processor's parameters, each with the name and range of its declaration,
    kept in step with the engine both ways.

    The host may set a parameter on any thread, the audio thread included, and
    the engine's settings are the message thread's: so a timer on the message
    thread hands a parameter the host moved to the engine, and a setting
    changed in the editor to the host, a few dozen times a second.
*/
class HostParameters : private juce::Timer
{
public:
    /** Adds the parameters to the processor. */
    HostParameters (juce::AudioProcessor& processor, MetronomeProcessor& engine);
    ~HostParameters() override;

    /** Every parameter takes the engine's value now, and tells the host (after a state is restored). */
    void takeEngineValues();

    /** Hands what the host moved to the engine, and what changed in the engine to the host, at once. */
    void exchange();

    /** Called on the message thread after the host changed the engine's settings. */
    std::function<void()> onEngineChanged;

    /** The parameter of a setting; nullptr for one the host does not automate. */
    juce::RangedAudioParameter* find (const Setting&) const noexcept;

private:
    struct Entry
    {
        const Setting* setting;
        juce::RangedAudioParameter* parameter;
        float lastValue;    // the value both sides last agreed on
    };

    void timerCallback() override       { exchange(); }
    float engineValue (const Setting&) const;
    void setEngineValue (const Setting&, float value);
    static std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Setting&);

    MetronomeProcessor& engine;
    std::vector<Entry> entries;
};
