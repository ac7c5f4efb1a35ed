// TDBDataGrid: a new record that waits for its required values.
//
// A table may need several values before a record can be stored (NOT NULL
// columns without a default, RequiredFields.h). Posting each cell of a new
// record as it is left would refuse the first one and drop the record, so
// no record could ever be added. Instead, while the record being inserted
// has required fields that are empty and that the user can still fill in
// this grid, it waits in insert state:
//   - leaving one of its cells writes the typed text into the field (a text
//     the field refuses is dropped silently, as on any cell) and posts
//     nothing; toggling one of its check boxes posts nothing either;
//   - the record is posted once its last required field is filled, or when
//     the user leaves it (another row, Up, the navigator's Post). A post
//     refused then names the required fields still empty; the record stays
//     in insert state with its values and the cursor stays on it;
//   - a required field with no cell the user can fill (its column hidden,
//     read-only or missing) cannot be waited for: the record is posted at
//     once as before, and the refusal names that field.
// Records being edited, not inserted, keep posting cell by cell.

#include "DBDataGrid.h"

#include "Exception.h"
#include "RequiredFields.h"
#include "WriteBack.h"

#include <algorithm>

bool TDBDataGrid::GridCanFill(const TField& field) const
{
    if (!Options().Contains(goEditing) || Options().Contains(goRowSelect))
        return false;
    if (field.DataType() == ftGraphic || field.DataType() == ftBlob)
        return false;
    for (int col = FixedCols(); col < ColCount(); ++col) {
        if (FieldOfColumn(col) == &field && ColWidths(col) > 0 && CanModifyCell(col))
            return true;
    }
    return false;
}

bool TDBDataGrid::NewRecordWaits() const
{
    const TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || dataSet->State() != dsInsert)
        return false;
    const std::vector<TField*> empty = EmptyRequiredFields(*dataSet);
    return !empty.empty() &&
           std::all_of(empty.begin(), empty.end(), [this](const TField* field) { return GridCanFill(*field); });
}

bool TDBDataGrid::HoldNewRecordEdit(TField& field, TEditSession& session)
{
    TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || dataSet->State() != dsInsert || !Link().Editing())
        return false;
    // A new record nothing reached yet is left to be dropped as before.
    if (!session.Changed() && !dataSet->Modified())
        return false;
    // Whether the record still waits depends on this value: write it first.
    if (session.NeedsWrite()) {
        try {
            field.SetText(session.Text());
            session.MarkWritten();
        } catch (const Exception&) {
            try {
                WritePendingText(session, field);
            } catch (const Exception&) {
                // Refused even without separators: the field stays as it was.
            }
        }
    }
    return NewRecordWaits();
}
