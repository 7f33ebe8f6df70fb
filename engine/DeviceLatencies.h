#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/**
    The round trips measured for each audio device (by loopback or by tapping),
    kept in an XML file in the user's data folder.

    A device is known by its type, its name, its sample rate and its buffer
    size: another rate or buffer size is another round trip. Each save goes
    through a temporary file and a rename, so a crash leaves the old file or
    the new one. A file that cannot be read is left where it is and not
    written over: the round trips then live in memory only.

    Message thread.
*/
class DeviceLatencies
{
public:
    struct Device
    {
        juce::String type, name;
        double sampleRate = 0.0;
        int bufferSize = 0;

        bool operator== (const Device& o) const noexcept
        {
            return type == o.type && name == o.name && sampleRate == o.sampleRate && bufferSize == o.bufferSize;
        }
    };

    struct RoundTrip
    {
        int samples = 0;
        juce::String method;      // "loopback" or "taps"
    };

    /** A store on the given file, read at once; a default-constructed File keeps nothing. */
    explicit DeviceLatencies (juce::File file);

    /** The round trip measured for the device, if one was. */
    std::optional<RoundTrip> find (const Device&) const;

    /** Keeps a round trip for the device and writes the file. False if it could not be written. */
    bool set (const Device&, const RoundTrip&);

    /** Forgets the device's round trip (its own reported latencies apply again) and writes the file. */
    bool forget (const Device&);

    /** latency.xml beside the presets. */
    static juce::File getDefaultFile();

    const juce::File& getFile() const noexcept      { return file; }

    static constexpr int maxDevices = 256;
    static constexpr int longestRoundTrip = 1 << 20;

private:
    bool save() const;

    struct Entry
    {
        Device device;
        RoundTrip roundTrip;
    };

    juce::File file;
    juce::Array<Entry> entries;
    bool mayWrite = true;
};
