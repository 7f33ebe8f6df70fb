/*
 * Exposes the automatable settings as host parameters and keeps them in step with the engine. The
 * constructor makes one parameter per setting, seeds its lastValue from the engine and pushes that
 * value to the host. A 30 Hz timer then calls exchange, which compares each parameter's host value
 * and the engine's value with lastValue. A host move wins and is written to the engine; otherwise
 * an engine change is sent to the host. A setting maps either to a numbered engine parameter or to
 * a practice-settings field, and both are found by the setting's address.
 */
#include "HostParameters.h"

#include <type_traits>

namespace
{
    /** The engine's numbered parameter that holds a setting; -1 for a practice feature. */
    int numberedParameterOf (const Setting& setting)
    {
        // Matches by address, not by name, so only the very Setting objects listed in
        // numberedParameters are found.
        for (int i = 0; i < MetronomeProcessor::numParameters; ++i)
            if (MetronomeSettings::numberedParameters[i] == &setting)
                return i;

        return -1;
    }

    template <typename Field>
    float toNumber (Field field)
    {
        // Enums go through their underlying integer, so a choice parameter's index maps straight
        // onto the enum value.
        if constexpr (std::is_enum_v<Field>)
            return (float) static_cast<std::underlying_type_t<Field>> (field);
        else
            return (float) field;
    }

    template <typename Field>
    Field fromNumber (float value)
    {
        // A bool is on from 0.5 up (0.7 gives true). Other types are cast, so an int field given
        // 2.9 holds 2.
        if constexpr (std::is_enum_v<Field>)
            return static_cast<Field> ((std::underlying_type_t<Field>) value);
        else if constexpr (std::is_same_v<Field, bool>)
            return value >= 0.5f;
        else
            return static_cast<Field> (value);
    }
}

HostParameters::HostParameters (juce::AudioProcessor& processor, MetronomeProcessor& engineToFollow)
    : engine (engineToFollow)
{
    for (const auto* setting : MetronomeSettings::automatable)
    {
        auto parameter = makeParameter (*setting);
        // lastValue starts as the engine's value, so the first exchange sees no difference on
        // either side.
        entries.push_back ({ setting, parameter.get(), engineValue (*setting) });
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (entries.back().lastValue));
        // The processor takes ownership, and entries keeps only the raw pointer, which stays valid
        // while the processor lives.
        processor.addParameter (parameter.release());
    }

    startTimerHz (30);
}

HostParameters::~HostParameters()
{
    stopTimer();
}

std::unique_ptr<juce::RangedAudioParameter> HostParameters::makeParameter (const Setting& setting)
{
    const juce::ParameterID id { setting.identifier, 1 };

    switch (setting.kind)
    {
        case Setting::Kind::toggle:
            // Any nonzero default makes the toggle start on.
            return std::make_unique<juce::AudioParameterBool> (id, setting.getName(), setting.defaultValue != 0.0f);

        case Setting::Kind::choice:
        {
            juce::StringArray labels;

            for (int i = 0; i < setting.getNumChoices(); ++i)
                labels.add (setting.getLabel (i));

            return std::make_unique<juce::AudioParameterChoice> (id, setting.getName(), labels, (int) setting.defaultValue);
        }

        case Setting::Kind::integer:
            return std::make_unique<juce::AudioParameterInt> (id, setting.getName(), (int) setting.minimum,
                                                              (int) setting.maximum, (int) setting.defaultValue);

        // Number, text and any other kind become float parameters over the declaration's range and
        // step.
        case Setting::Kind::number:
        case Setting::Kind::text:
        default:
            return std::make_unique<juce::AudioParameterFloat> (id, setting.getName(),
                                                                juce::NormalisableRange<float> (setting.minimum, setting.maximum,
                                                                                                (float) setting.step),
                                                                setting.defaultValue);
    }
}

juce::RangedAudioParameter* HostParameters::find (const Setting& setting) const noexcept
{
    for (const auto& entry : entries)
        if (entry.setting == &setting)
            return entry.parameter;

    return nullptr;
}

float HostParameters::engineValue (const Setting& setting) const
{
    if (const auto index = numberedParameterOf (setting); index >= 0)
        return setting.clamp (engine.getParameter (index));

    // Stays at the declared default when no practice field matches this setting.
    auto value = setting.defaultValue;
    auto practice = engine.getPracticeSettings();
    PracticeSettings::forEachValue (practice, [&] (const Setting& declared, auto& field)
    {
        if (&declared == &setting)
            value = toNumber (field);
    });

    return value;
}

void HostParameters::setEngineValue (const Setting& setting, float value)
{
    if (const auto index = numberedParameterOf (setting); index >= 0)
    {
        engine.setParameter (index, value);
        return;
    }

    // Read-modify-write: the whole practice settings are copied, one field is changed and the
    // whole set is written back.
    auto practice = engine.getPracticeSettings();
    PracticeSettings::forEachValue (practice, [&] (const Setting& declared, auto& field)
    {
        if (&declared == &setting)
            field = fromNumber<std::remove_reference_t<decltype (field)>> (value);
    });

    engine.setPracticeSettings (practice);
}

void HostParameters::exchange()
{
    auto hostChangedEngine = false;

    for (auto& entry : entries)
    {
        // Host values are clamped to the declaration's range before comparison.
        const auto hostValue = entry.setting->clamp (entry.parameter->convertFrom0to1 (entry.parameter->getValue()));
        const auto ownValue = engineValue (*entry.setting);

        // The 1e-4 tolerance absorbs float error from the round trip through 0..1, so unchanged
        // values are not re-sent.
        if (std::abs (hostValue - entry.lastValue) > 1.0e-4f)
        {
            setEngineValue (*entry.setting, hostValue);
            // Re-read from the engine rather than taking hostValue, since storing may change it
            // (an int field truncates 2.9 to 2).
            entry.lastValue = engineValue (*entry.setting);
            hostChangedEngine = true;
        }
        else if (std::abs (ownValue - entry.lastValue) > 1.0e-4f)
        {
            entry.lastValue = ownValue;
            entry.parameter->setValueNotifyingHost (entry.parameter->convertTo0to1 (ownValue));
        }
    }

    // Called once per pass, after every entry, however many the host moved.
    if (hostChangedEngine && onEngineChanged != nullptr)
        onEngineChanged();
}

void HostParameters::takeEngineValues()
{
    for (auto& entry : entries)
    {
        // Overwritten unconditionally, so host values from before a restore are not written back
        // to the engine on the next exchange.
        entry.lastValue = engineValue (*entry.setting);
        entry.parameter->setValueNotifyingHost (entry.parameter->convertTo0to1 (entry.lastValue));
    }
}
