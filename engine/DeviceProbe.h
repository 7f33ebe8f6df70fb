#pragma once

/**
    Something that plays a test signal through the device's first output and
    records its first input, then judges what it heard: the loopback
    measurement and tap calibration. process() is for the audio thread and
    allocates nothing.
*/
class DeviceProbe
{
public:
    virtual ~DeviceProbe() = default;

    /** Takes the next block of the input (null for none) and writes the test signal into the output (null for none). */
    virtual void process (const float* input, float* output, int numSamples) noexcept = 0;

    /** True once everything was played and heard. Any thread. */
    virtual bool isFinished() const noexcept = 0;
};
