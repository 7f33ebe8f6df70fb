#pragma once

#include "engine/Song.h"

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The sections of one song as a table on the Songs page: a row a section, a
    column a field (label, bars, meter, tempo, accents, volume, subdivision),
    every cell typed into in place. What is typed goes to onEdit, which takes it
    or refuses it; a refused cell shows the value it had.
*/
class SectionTable : public juce::Component,
                     private juce::TableListBoxModel
{
public:
    SectionTable();
    ~SectionTable() override;

    /** Shows these sections; the selection stays on its row where it can. */
    void showSections (const std::vector<Song::Section>& sections);

    int getSelectedRow() const                  { return table.getSelectedRow(); }
    void selectRow (int row)                    { table.selectRow (row); }

    /** Called with the row, the field and the text typed; returns whether it was taken. */
    std::function<bool (int row, Song::Section::Field, const juce::String&)> onEdit;

    /** The row's cell of a field, for tests: the text it shows. */
    juce::String getCellText (int row, Song::Section::Field) const;

    void resized() override;

private:
    class Cell;

    int getNumRows() override                   { return (int) sections.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;

    std::vector<Song::Section> sections;
    juce::TableListBox table { "sections", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionTable)
};
