/*
 * Works out what the data-bound grid's cells show: whether a column draws check boxes and their
 * state, a data cell's text, a header's text and the record indicator's shape. Each function only
 * reads the definition, field or dataset state it is given. DataCellContent asks IsCheckBoxColumn
 * first, so a check-box column never falls through to text.
 */
#include "CellDisplay.h"

bool IsCheckBoxColumn(const TDBGridColumnItem& item, const TField* field, bool showBooleanFields)
{
    return item.CheckBoxField || (showBooleanFields && field && field->DataType() == ftBoolean);
}

bool IsCheckTrue(const TDBGridColumnItem& item, const QString& text)
{
    return text.compare(item.CheckTrue, Qt::CaseInsensitive) == 0;
}

TCellContent DataCellContent(const TDBGridColumnItem& item, const TField* field, int recordIndex,
                             bool showBooleanFields, bool showMemoFields, qsizetype maxChars)
{
    TCellContent content;
    if (IsCheckBoxColumn(item, field, showBooleanFields)) {
        content.kind = TCellKind::CheckBox;
        // A missing field or record index -1 leaves the box unchecked. Boolean fields use the
        // stored value; other fields compare their display text with CheckTrue.
        if (field && recordIndex >= 0) {
            if (field->DataType() == ftBoolean)
                content.checked = BooleanValue(field->ValueAt(recordIndex));
            else
                content.checked = IsCheckTrue(item, field->DisplayTextAt(recordIndex));
        }
        return content;
    }
    if (!field || recordIndex < 0)
        return content;
    if (field->IsBlob() && !showMemoFields)
        content.text = field->DataType() == ftGraphic ? QStringLiteral("(GRAPHIC)") : QStringLiteral("(MEMO)");
    else
        content.text = field->DisplayTextAt(recordIndex, maxChars);
    return content;
}

QString HeaderText(const TDBGridColumnItem& item, int row, const QString& cellText, const TDataSet* dataSet,
                   int headerRow, int lastFixedRow)
{
    // With no open table no field can be looked up, so the last fixed row falls back to the
    // definition's field name.
    if (!dataSet || !dataSet->Active()) {
        if (row != lastFixedRow)
            return {};
        return item.Header.isEmpty() ? item.FieldName() : item.Header;
    }
    if (row != headerRow)
        return {};
    if (!item.Header.isEmpty())
        return item.Header;
    if (!cellText.isEmpty())
        return cellText;
    // An unnamed definition shows nothing rather than looking up an empty name.
    if (item.FieldName().isEmpty())
        return {};
    const TField* field = dataSet->FindField(item.FieldName());
    return field ? field->DisplayLabel() : item.FieldName();
}

TIndicatorShape IndicatorShape(TDataSetState state)
{
    switch (state) {
    case dsBrowse: return TIndicatorShape::Triangle;
    case dsEdit: return TIndicatorShape::IBeam;
    case dsInsert: return TIndicatorShape::Asterisk;
    default: return TIndicatorShape::None;
    }
}
