#pragma once
// What the cells of the data-bound grid show: header texts, the record
// indicator's shape and the content of data cells. Plain functions; the
// widget paints what they return.

#include "ColumnItem.h"
#include "DataSet.h"
#include "GridTypes.h"

#include <QString>

enum class TCellKind { Text, CheckBox };

struct TCellContent {
    TCellKind kind = TCellKind::Text;
    QString text;          // Text cells
    bool checked = false;  // CheckBox cells
    bool operator==(const TCellContent&) const = default;
};

// True when the column's data cells are check boxes: a CheckBoxField
// definition, or (with showBooleanFields) a column bound to a boolean field.
bool IsCheckBoxColumn(const TDBGridColumnItem& item, const TField* field, bool showBooleanFields);

// The content of the data cell of `item` (bound to `field`, or null when the
// table lacks it or is closed) in the row of record `recordIndex` (-1 for a
// row that shows no record):
// 1. check-box columns give a box: for a boolean field checked when the
//    value is true by the one boolean rule (BooleanValue); otherwise
//    checked when the display text equals CheckTrue
//    without regard to letter case; unchecked without a field or record;
// 2. a row without a record, or a column without a field, gives empty text;
// 3. large objects give "(GRAPHIC)" for pictures and "(MEMO)" for the rest,
//    unless showMemoFields;
// 4. anything else gives the field's display text for that record; with
//    `maxChars` above 0 shortened for painting (TField::DisplayTextAt), so
//    that a long text is never laid out whole.
// REQUIRES: recordIndex < the dataset's RecordCount().
TCellContent DataCellContent(const TDBGridColumnItem& item, const TField* field, int recordIndex,
                             bool showBooleanFields, bool showMemoFields, qsizetype maxChars = 0);

// True when a check box of a CheckBoxField column shows ticked for `text`.
bool IsCheckTrue(const TDBGridColumnItem& item, const QString& text);

// The header text of definition `item` in fixed row `row`: while `dataSet`
// is active, row `headerRow` shows the definition's Header, else `cellText`
// (text put into that grid cell), else for a named definition the
// DisplayLabel of its field, or the FieldName itself when the table lacks
// it; other rows show nothing. While inactive (dataSet null or closed),
// only the last fixed row (`lastFixedRow`) shows text: the Header or else
// the FieldName.
QString HeaderText(const TDBGridColumnItem& item, int row, const QString& cellText, const TDataSet* dataSet,
                   int headerRow = 0, int lastFixedRow = 1);

// The indicator for a dataset in `state`: triangle while browsing, I-beam
// while editing, asterisk while inserting; none while inactive.
TIndicatorShape IndicatorShape(TDataSetState state);
