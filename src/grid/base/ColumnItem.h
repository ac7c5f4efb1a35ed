#pragma once
// Column definitions of the data-bound grid: TDBGridColumnItem, one per grid
// column, held in order in a TDBGridColumnCollection. The n-th definition
// belongs to grid column n (column 0 is the record indicator column).
//
// Widths: the grid owns the width of each column position. A definition's
// Width() is that width while the definition belongs to a grid; setting it
// sets the grid's width of that position (through the collection's
// OnWidthChanged).

#include "GridTypes.h"

#include "Colors.h"
#include "Field.h"
#include "Fonts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDBGridColumnCollection;

// The grid's font for data and header cells of stored definitions.
TFont DefaultGridFont();

class TDBGridColumnItem
{
public:
    TDBGridColumnItem() = default;

    // Position in the collection; -1 when not in one.
    int Index() const { return index_; }

    const QString& FieldName() const { return fieldName_; }
    // A name set here counts as stored: column set-up keeps it (see
    // ColumnSetup.h); the set-up itself binds with BindField.
    void SetFieldName(const QString& name) { fieldName_ = name; autoBound_ = false; }
    // True when the field name was given by column set-up, not stored.
    bool AutoBound() const { return autoBound_; }
    void BindField(const QString& name) { fieldName_ = name; autoBound_ = true; }

    QString Header;
    bool ReadOnly = false;
    TEditorType Editor = edNormal;
    bool CheckBoxField = false;
    QString CheckTrue = QStringLiteral("Y");
    QString CheckFalse = QStringLiteral("N");
    TAlignment Alignment = taLeftJustify;
    TAlignment HeaderAlignment = taLeftJustify;
    TFont Font = DefaultGridFont();
    TFont HeaderFont = DefaultGridFont();
    TColor Color = clWindow;
    QString EditMask;
    int EditLength = 0;
    QStringList ComboItems;
    int SpinMin = 0;
    int SpinMax = 0;
    int SpinStep = 1;
    TSortStyle SortStyle = ssAutomatic;

    int Width() const { return width_; }
    void SetWidth(int width);

    // Copies what a definition added by column set-up takes from the one
    // before it: fonts, alignments, editor, read-only flag, check texts, edit
    // mask and spin limits; never FieldName, Header or CheckBoxField.
    void CopyLayoutFrom(const TDBGridColumnItem& other);

private:
    friend class TDBGridColumnCollection;
    QString fieldName_;
    bool autoBound_ = false;
    int width_ = 50;
    int index_ = -1;
    TDBGridColumnCollection* owner_ = nullptr;
};

class TDBGridColumnCollection
{
public:
    TDBGridColumnCollection() = default;
    TDBGridColumnCollection(const TDBGridColumnCollection&) = delete;
    TDBGridColumnCollection& operator=(const TDBGridColumnCollection&) = delete;

    int Count() const { return int(items_.size()); }
    // REQUIRES: 0 <= index < Count().
    TDBGridColumnItem* Items(int index) const { return items_[index].get(); }
    TDBGridColumnItem* operator[](int index) const { return Items(index); }

    // Appends a definition with default settings and returns it.
    TDBGridColumnItem* Add();
    // Removes the definition at `index`; the ones after it move left.
    void Delete(int index);
    void Clear();
    // Takes the definition at `from` out and inserts it at `to`.
    void Move(int from, int to);

    // True when any definition has a non-empty FieldName.
    bool HasFieldNames() const;

    // Called when a definition's Width is set: (index, width).
    std::function<void(int, int)> OnWidthChanged;

private:
    friend class TDBGridColumnItem;
    void Renumber();
    std::vector<std::unique_ptr<TDBGridColumnItem>> items_;
};
