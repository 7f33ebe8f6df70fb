#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The keys of the about panel as a table on an opaque backing: one row a command,
    its keys in the left column and what it does in the right, each on one line
    (squeezed rather than wrapped, so that the columns stay row for row).
*/
class KeyTable : public juce::Component
{
public:
    /** A key, or keys, and what it does. */
    struct Row
    {
        juce::String keys, action;
    };

    KeyTable();

    void setRows (std::vector<Row> newRows);
    const std::vector<Row>& getRows() const noexcept    { return rows; }

    /** The height that shows every row. */
    int getIdealHeight() const noexcept;

    void paint (juce::Graphics&) override;

private:
    std::vector<Row> rows;
    juce::Font font { 15.0f };
    static constexpr int rowHeight = 17, padding = 8;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyTable)
};
