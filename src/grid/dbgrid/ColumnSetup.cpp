// Column set-up at open and close.
//
// Open: step 1 decides between defined and automatic columns; step 2 removes
// definitions whose field the table lacks, restarting the scan from the
// first definition after each removal, and keeps each position's width;
// step 3 leaves defined columns untouched; step 4 makes one column per
// visible field: definitions are trimmed or added (a new one copies the
// layout of the one before it and takes the grid's colour and the default
// width), and every unnamed definition from position 1 on is bound to the
// visible field at its position, taking the field's alignment (not for
// check-box editors), edit mask, text size and, for currency, the financial
// sort style. A definition that kept its stored name keeps its settings, so
// its field may show twice.

#include "ColumnSetup.h"

#include <algorithm>

namespace {

bool HasField(const std::vector<TFieldInfo>& fields, const QString& name)
{
    return std::any_of(fields.begin(), fields.end(),
                       [&](const TFieldInfo& f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Applies the grid's position widths to the definitions.
void SyncWidths(TDBGridColumnCollection& columns, const std::vector<int>& widths)
{
    for (int i = 0; i < columns.Count() && i < int(widths.size()); ++i)
        columns[i]->SetWidth(widths[i]);
}

// Step 2: returns true when a definition was deleted.
bool RemoveMissing(TDBGridColumnCollection& columns, const std::vector<TFieldInfo>& fields)
{
    bool deleted = false;
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < columns.Count(); ++i) {
            const QString name = columns[i]->FieldName();
            if (name.isEmpty() || HasField(fields, name))
                continue;
            columns[i]->SetFieldName(QString());
            columns[i]->Header.clear();
            columns.Delete(i);
            deleted = again = true;
            break;
        }
    }
    return deleted;
}

void MakeAutomatic(TDBGridColumnCollection& columns, std::vector<int>& widths,
                   const std::vector<TFieldInfo>& fields, const TColumnSetupSettings& settings)
{
    std::vector<const TFieldInfo*> visible;
    for (const TFieldInfo& field : fields) {
        if (field.visible)
            visible.push_back(&field);
    }
    const int colCount = 1 + int(visible.size());
    widths.resize(colCount, settings.defaultColWidth);
    while (columns.Count() > colCount)
        columns.Delete(columns.Count() - 1);
    while (columns.Count() < colCount) {
        TDBGridColumnItem* item = columns.Add();
        if (columns.Count() > 1)
            item->CopyLayoutFrom(*columns[columns.Count() - 2]);
        item->Color = settings.gridColor;
    }
    for (int c = 1; c < colCount; ++c) {
        TDBGridColumnItem* item = columns[c];
        if (!item->FieldName().isEmpty())
            continue;
        const TFieldInfo& field = *visible[c - 1];
        item->BindField(field.name);
        if (item->Editor != edCheckBox && item->Editor != edDataCheckBox)
            item->Alignment = field.alignment;
        item->EditMask = field.editMask;
        item->EditLength = (field.type == ftString || field.type == ftWideString) ? field.size : 0;
        if (field.type == ftCurrency)
            item->SortStyle = ssFinancial;
    }
}

} // namespace

bool SetUpColumnsOnOpen(TDBGridColumnCollection& columns, std::vector<int>& widths,
                        const std::vector<TFieldInfo>& fields, const TColumnSetupSettings& settings)
{
    bool automatic = !columns.HasFieldNames();
    if (!automatic && settings.autoRemoveColumns)
        automatic = RemoveMissing(columns, fields);
    if (automatic && settings.autoCreateColumns)
        MakeAutomatic(columns, widths, fields, settings);
    else if (automatic)
        widths.resize(std::max<std::size_t>(std::size_t(columns.Count()), 1), settings.defaultColWidth);
    SyncWidths(columns, widths);
    return automatic && settings.autoCreateColumns;
}

void SetUpColumnsOnClose(TDBGridColumnCollection& columns, std::vector<int>& widths, int defaultColWidth)
{
    for (int i = 0; i < columns.Count(); ++i) {
        if (!columns[i]->FieldName().isEmpty() && !columns[i]->AutoBound())
            return;
    }
    widths.resize(2, defaultColWidth);
    while (columns.Count() > 2)
        columns.Delete(columns.Count() - 1);
    for (int i = 0; i < columns.Count(); ++i)
        columns[i]->SetFieldName(QString());
    SyncWidths(columns, widths);
}
