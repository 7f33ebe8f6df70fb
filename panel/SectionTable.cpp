/*
 * Shows one song's sections as a JUCE table with one row per section and one column per field,
 * every cell an in-place editable label. The `columns` array fixes each column's field, header
 * title, starting width and tooltip, and `columnIdOf` / `fieldOf` translate between fields and
 * header column ids. `showSections` copies the sections and makes the table rebuild its rows.
 * During that rebuild `refreshComponentForCell` gives each cell its row, column and text. When a
 * cell is edited, the typed text goes to `onEdit`, and the cell keeps it only if `onEdit` returns
 * true.
 */
#include "SectionTable.h"
#include "PanelWidgets.h"

using Field = Song::Section::Field;

namespace
{
    // One header column: the field it shows, its title and tooltip (both passed through TRANS when
    // used), and its starting width in pixels.
    struct Column
    {
        Field field;
        const char* title;
        int width;
        const char* tooltip;
    };

    // The order of this array is the order of the header's columns. The widths add up to 392, the
    // width the Songs page gives the table; stretch-to-fit spreads them over any other width.
    const Column columns[] = {
        { Field::label, "Label", 62, "The section's name: letters, digits, _ and -." },
        { Field::bars, "Bars", 36, "How many bars it plays: 1 to 999." },
        { Field::meter, "Meter", 46, "Beats over the beat's note value, such as 3/4 or 6/8; empty: the first tab's." },
        { Field::tempo, "Tempo", 82, "BPM of the section's beat: 120, a ramp 120-140, or one for each beat 120,124,..." },
        { Field::pattern, "Accents", 64, "One symbol a beat: X accent, x normal, o soft, . silent; empty: the first tab's." },
        { Field::volume, "Vol", 36, "0 to 1, times the output volume." },
        { Field::subdivision, "Sub", 66, "1/2 Notes, 1/4 Notes, 1/8 Notes, Triplets or 1/16 Notes; empty: the first tab's." },
    };

    // Column ids are the field's underlying value plus one, because a JUCE header does not take
    // column id 0; `fieldOf` undoes it, so id 1 maps back to the field with value 0.
    int columnIdOf (Field field)    { return (int) field + 1; }
    Field fieldOf (int columnId)    { return (Field) (columnId - 1); }
}

/** A cell typed into in place; a click selects its row, a double click opens it for typing. */
class SectionTable::Cell : public juce::Label
{
public:
    // The arguments of `setEditable` mean: no editing on a single click, editing on a double
    // click, and losing focus keeps what was typed instead of discarding it.
    explicit Cell (SectionTable& t) : table (t)
    {
        setEditable (false, true, false);
        setFont (juce::Font (14.0f));
        setColour (juce::Label::textColourId, juce::Colours::azure);
        setMinimumHorizontalScale (0.6f);
        PanelWidgets::typeInLabelsOwnColour (*this);

        // The cell first goes back to the text it was last shown, so a refused edit leaves the old
        // value on screen. Only an edit that `onEdit` takes replaces it, trimmed of surrounding
        // spaces.
        onTextChange = [this]
        {
            const auto typed = getText();
            setText (shown, juce::dontSendNotification);

            if (table.onEdit != nullptr && table.onEdit (row, fieldOf (columnId), typed))
                setText (typed.trim(), juce::dontSendNotification);
        };
    }

    // The table reuses cell components across rows, so every refresh tells the cell which row and
    // column it now stands for. A cell being typed into keeps its editor text; only `shown` is
    // updated.
    void show (int newRow, int newColumnId, const juce::String& text)
    {
        row = newRow;
        columnId = newColumnId;
        shown = text;

        if (! isBeingEdited())
            setText (text, juce::dontSendNotification);
    }

    // The label takes the mouse click itself, so the row has to be selected here by hand,
    // following the modifier keys the same way a click on the row would.
    void mouseDown (const juce::MouseEvent& e) override
    {
        table.table.selectRowsBasedOnModifierKeys (row, e.mods, false);
        juce::Label::mouseDown (e);
    }

private:
    SectionTable& table;
    // These defaults only hold until the first `show`; the table calls `refreshComponentForCell`
    // before a cell is seen.
    int row = 0, columnId = 1;
    juce::String shown;
};

// Every column gets a minimum width of 30 and no maximum (-1), and can be resized by dragging.
SectionTable::SectionTable()
{
    auto& header = table.getHeader();

    for (const auto& column : columns)
        header.addColumn (TRANS (column.title), columnIdOf (column.field), column.width, 30, -1,
                          juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);

    // The columns share the table's width; no field is scrolled out of sight.
    header.setStretchToFitActive (true);
    table.setHeaderHeight (22);
    table.setRowHeight (22);
    table.setColour (juce::ListBox::backgroundColourId, PanelWidgets::background);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff6495ed));
    table.setOutlineThickness (1);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xff1c3048));
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::azure);
    header.setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (0xff6495ed));
    addAndMakeVisible (table);
}

SectionTable::~SectionTable() = default;

// The selected row is read before the sections are replaced. If the new list is shorter, the
// selection moves to the new last row; for example, row 4 selected and 3 sections left gives row
// 2.
void SectionTable::showSections (const std::vector<Song::Section>& newSections)
{
    const auto selected = table.getSelectedRow();
    sections = newSections;
    table.updateContent();
    table.repaint();

    if (selected >= (int) sections.size())
        table.selectRow ((int) sections.size() - 1);
}

// A row outside the sections gives an empty string rather than an error.
juce::String SectionTable::getCellText (int row, Field field) const
{
    return juce::isPositiveAndBelow (row, (int) sections.size()) ? sections[(size_t) row].toText (field) : juce::String();
}

// A selected row is filled a lighter blue than the background, and a 1-pixel line at the bottom of
// every row separates it from the next.
void SectionTable::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    g.setColour (selected ? juce::Colour (0xff2a4a70) : PanelWidgets::background);
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0xff24384f));
    g.fillRect (0, height - 1, width, 1);
}

// `existing` is reused when the table hands one back; otherwise a new Cell is created. Its tooltip
// is the one whose column matches the cell's field.
juce::Component* SectionTable::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // Every cell is one of ours; the table owns the ones it is handed.
    auto* cell = existing != nullptr ? static_cast<Cell*> (existing) : new Cell (*this);

    const auto field = fieldOf (columnId);
    cell->show (row, columnId, getCellText (row, field));

    for (const auto& column : columns)
        if (column.field == field)
            cell->setTooltip (TRANS (column.tooltip));

    return cell;
}

void SectionTable::resized()
{
    table.setBounds (getLocalBounds());
}
