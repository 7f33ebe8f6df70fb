#include "engine/DeviceLatencies.h"

#include <gtest/gtest.h>

namespace
{
    const DeviceLatencies::Device jack { "JACK", "Tocksley", 48000.0, 512 };

    struct TemporaryFolder
    {
        TemporaryFolder()   { folder.createDirectory(); }
        ~TemporaryFolder()  { folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("latencies");
    };
}

TEST (DeviceLatencies, KeepsARoundTripForEachDeviceRateAndBufferSize)
{
    TemporaryFolder temp;
    const auto file = temp.folder.getChildFile ("Orlavane/Tocksley/latency.xml");

    {
        DeviceLatencies latencies (file);
        EXPECT_FALSE (latencies.find (jack));
        ASSERT_TRUE (latencies.set (jack, { 1024, "loopback" }));
        EXPECT_TRUE (file.existsAsFile()) << "the folder is made when missing";
    }

    // Read again, as at the next start; another rate, buffer size, name or type is another device.
    DeviceLatencies latencies (file);
    ASSERT_TRUE (latencies.find (jack));
    EXPECT_EQ (latencies.find (jack)->samples, 1024);
    EXPECT_EQ (latencies.find (jack)->method, "loopback");

    auto other = jack;
    other.sampleRate = 44100.0;
    EXPECT_FALSE (latencies.find (other));
    other = jack;
    other.bufferSize = 256;
    EXPECT_FALSE (latencies.find (other));
    other = jack;
    other.name = "Another card";
    EXPECT_FALSE (latencies.find (other));
    other = jack;
    other.type = "ALSA";
    EXPECT_FALSE (latencies.find (other));

    // A new measurement replaces the old one; the others stay.
    other.bufferSize = 128;
    ASSERT_TRUE (latencies.set (other, { 300, "taps" }));
    ASSERT_TRUE (latencies.set (jack, { 1030, "taps" }));
    DeviceLatencies reread (file);
    EXPECT_EQ (reread.find (jack)->samples, 1030);
    EXPECT_EQ (reread.find (jack)->method, "taps");
    EXPECT_EQ (reread.find (other)->samples, 300);

    // Forgotten: the device's own latencies apply again.
    ASSERT_TRUE (reread.forget (jack));
    EXPECT_FALSE (DeviceLatencies (file).find (jack));
    EXPECT_TRUE (DeviceLatencies (file).find (other));
}

TEST (DeviceLatencies, WritesThroughATemporaryFileAndNeverOverAFileItCannotRead)
{
    TemporaryFolder temp;
    const auto file = temp.folder.getChildFile ("latency.xml");

    DeviceLatencies latencies (file);
    ASSERT_TRUE (latencies.set (jack, { 1024, "loopback" }));

    // Only the file itself is left: the temporary one was renamed over it.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A file that is not ours is kept as it is: round trips then live in memory only.
    const juce::String foreign = "<presets><preset name=\"mine\"/></presets>";
    ASSERT_TRUE (file.replaceWithText (foreign));
    DeviceLatencies onForeign (file);
    EXPECT_FALSE (onForeign.find (jack));
    EXPECT_FALSE (onForeign.set (jack, { 512, "loopback" }));
    EXPECT_EQ (onForeign.find (jack)->samples, 512);
    EXPECT_EQ (file.loadFileAsString(), foreign);

    // Garbage, and entries out of range, say nothing about the device.
    ASSERT_TRUE (file.replaceWithText ("\x01\x02 not xml"));
    EXPECT_FALSE (DeviceLatencies (file).find (jack));
    ASSERT_TRUE (file.replaceWithText ("<latencies><device type=\"JACK\" name=\"Tocksley\" rate=\"48000\" buffer=\"512\" round_trip_samples=\"-5\"/>"
                                       "<device type=\"JACK\" name=\"Tocksley\" rate=\"nan\" buffer=\"512\" round_trip_samples=\"5\"/></latencies>"));
    EXPECT_FALSE (DeviceLatencies (file).find (jack));

    // A store on no file keeps nothing and says so.
    DeviceLatencies inMemory { juce::File() };
    EXPECT_FALSE (inMemory.set (jack, { 1, "taps" }));
}
