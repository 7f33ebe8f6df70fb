/*
 * Keeps a measured round trip for each device in memory and mirrors the list to an XML file. The
 * constructor reads the file once, find looks an entry up, and set and forget change the list and
 * then rewrite the whole file through save. Reading decides mayWrite, which save checks before
 * every write, so a file that exists but is too large or has another root tag is never replaced.
 */
#include "DeviceLatencies.h"
#include "PresetFile.h"

namespace
{
    const juce::Identifier rootTag ("latencies"), deviceTag ("device"), typeAttribute ("type"), nameAttribute ("name"),
        rateAttribute ("rate"), bufferAttribute ("buffer"), samplesAttribute ("round_trip_samples"), methodAttribute ("method");

    constexpr juce::int64 maxFileBytes = 1024 * 1024;
}

DeviceLatencies::DeviceLatencies (juce::File fileToUse)
    : file (std::move (fileToUse))
{
    if (file == juce::File() || ! file.exists())
        return;

    // A file too large, or not one of ours, is kept as it is for the musician to look at.
    mayWrite = false;

    if (file.getSize() > maxFileBytes)
        return;

    const auto xml = juce::parseXMLIfTagMatches (file, rootTag.toString());

    if (xml == nullptr)
        return;

    mayWrite = true;

    for (const auto* element : xml->getChildWithTagNameIterator (deviceTag.toString()))
    {
        Entry entry;
        entry.device.type = element->getStringAttribute (typeAttribute);
        entry.device.name = element->getStringAttribute (nameAttribute);
        entry.device.sampleRate = element->getDoubleAttribute (rateAttribute);
        entry.device.bufferSize = element->getIntAttribute (bufferAttribute);
        // A missing sample count reads as -1, which the range check below refuses; zero passes,
        // since isPositiveAndBelow accepts it.
        entry.roundTrip.samples = element->getIntAttribute (samplesAttribute, -1);
        entry.roundTrip.method = element->getStringAttribute (methodAttribute);

        // An entry out of range says nothing about the device: the reported latencies stand.
        if (! std::isfinite (entry.device.sampleRate) || entry.device.sampleRate <= 0.0 || entry.device.bufferSize <= 0
            || ! juce::isPositiveAndBelow (entry.roundTrip.samples, longestRoundTrip) || entries.size() >= maxDevices)
            continue;

        // Entries past maxDevices are skipped. A device listed twice keeps both entries, but find
        // and set only ever reach the first.
        entries.add (entry);
    }
}

std::optional<DeviceLatencies::RoundTrip> DeviceLatencies::find (const Device& device) const
{
    for (const auto& entry : entries)
        if (entry.device == device)
            return entry.roundTrip;

    return {};
}

bool DeviceLatencies::set (const Device& device, const RoundTrip& roundTrip)
{
    for (auto& entry : entries)
    {
        if (entry.device == device)
        {
            entry.roundTrip = roundTrip;
            return save();
        }
    }

    // When the list is full, the entry at index 0 makes room. It is the oldest still kept, because
    // an existing device is updated in place above and never moved.
    if (entries.size() >= maxDevices)
        entries.remove (0);

    entries.add ({ device, roundTrip });
    return save();
}

bool DeviceLatencies::forget (const Device& device)
{
    // Walks backwards so that removing an entry does not skip the one after it. Every matching
    // entry goes, and the file is rewritten even when none matched.
    for (int i = entries.size(); --i >= 0;)
        if (entries.getReference (i).device == device)
            entries.remove (i);

    return save();
}

bool DeviceLatencies::save() const
{
    // Returns false without touching the disk when the store has no file, or when its file was too
    // large or not a latency list.
    if (file == juce::File() || ! mayWrite)
        return false;

    juce::XmlElement root (rootTag.toString());

    for (const auto& entry : entries)
    {
        auto* element = root.createNewChildElement (deviceTag.toString());
        element->setAttribute (typeAttribute, entry.device.type);
        element->setAttribute (nameAttribute, entry.device.name);
        element->setAttribute (rateAttribute, entry.device.sampleRate);
        element->setAttribute (bufferAttribute, entry.device.bufferSize);
        element->setAttribute (samplesAttribute, entry.roundTrip.samples);
        element->setAttribute (methodAttribute, entry.roundTrip.method);
    }

    // The framework's writer goes through a temporary file and a rename.
    return file.getParentDirectory().createDirectory() && root.writeTo (file);
}

juce::File DeviceLatencies::getDefaultFile()
{
    return PresetFile::getDefaultFile().getSiblingFile ("latency.xml");
}
