#pragma once
// TField: one column of a dataset, bound to the dataset's current record.
//
// Text forms of a value:
// - DisplayText: what a control shows (numbers in the locale, no thousands
//   separators; currency with two to four decimals; dates as yyyy-MM-dd).
// - EditText: what an editor starts with: the value as editable text.
// - SetText/SetAsString: converts a text into the field's type, in the
//   locale (Qt's default QLocale); an empty text gives a null value.
//   Thousands separators are refused, as letters are:
//     "'%s' is not a valid floating point value for field '%s'"
//     "'%s' is not a valid integer value for field '%s'"
//   A text longer than a text field's size (TextLimit: Size counted in the
//   unit the storage engine states) is refused whole with ETextTooLong,
//   whose text names the field and its size; a field never cuts a text.
//   Callers that cut on purpose (Paste) use FitToSize first.

#include "BooleanValue.h"
#include "Exception.h"
#include "FieldType.h"
#include "TextLimit.h"
#include "Value.h"

#include <QString>

class TDataSet;

// Raised by a text field given a text longer than its size. The text is
// refused whole: a field never cuts a text it is given.
class ETextTooLong : public EConvertError
{
public:
    using EConvertError::EConvertError;
};

// `text` when it has at most 2 * maxChars characters (or maxChars is 0);
// otherwise its first and last maxChars characters with "\u2026" between
// them, never splitting a surrogate pair. Whatever shows of the text in a
// width of fewer than maxChars pixels from either end, or from both ends
// at once, is the same in the shortened text.
QString ShortenedText(const QString& text, qsizetype maxChars);

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TField
{
public:
    TField(TDataSet& dataSet, int fieldNo, const QString& name, TFieldType type, int size);

    TDataSet& DataSet() const { return dataSet_; }
    // Position of the field among the dataset's fields (0-based).
    int FieldNo() const { return fieldNo_; }
    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    // The size limit of a text field, counted in SizeCounting()'s unit; 0
    // for no limit and for the others.
    int Size() const { return size_; }
    // What Size() counts, as the storage engine states it (characters
    // unless set).
    const TTextCounting& SizeCounting() const { return counting_; }
    void SetSizeCounting(const TTextCounting& counting) { counting_ = counting; }
    // The limit that texts written into this field meet: Size() in its unit
    // for text fields (ftString, ftFixedChar, ftWideString, ftWideMemo), no
    // limit for the others.
    TTextLimit TextLimit() const;
    // `text` cut to the longest start of whole characters that the field's
    // size holds (Paste's rule); `text` itself when it fits.
    QString FitToSize(const QString& text) const { return TextLimit().Cut(text); }

    // The label a control shows; the field name unless set.
    QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void SetDisplayLabel(const QString& label) { label_ = label; }
    QString DisplayName() const { return DisplayLabel(); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Right for numbers, left for the rest, unless set.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask) { editMask_ = mask; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Why a read-only field cannot be changed, as a sentence the refusal
    // adds ("Its type json is shown as text only."); empty when unknown.
    const std::string& ReadOnlyReason() const { return readOnlyReason_; }
    void SetReadOnlyReason(const std::string& reason) { readOnlyReason_ = reason; }
    bool AutoIncrement() const { return type_ == ftAutoInc || autoIncrement_; }
    void SetAutoIncrement(bool autoIncrement) { autoIncrement_ = autoIncrement; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    // The file supplies a value on insert when the record holds none (a
    // column default); a required field with one may stay empty.
    bool HasDefault() const { return hasDefault_; }
    void SetHasDefault(bool hasDefault) { hasDefault_ = hasDefault; }
    // Large-object fields (memo, graphic, blob).
    bool IsBlob() const { return IsBlobType(type_); }

    // Value of the current record (the pending one while editing).
    TValue Value() const;
    bool IsNull() const { return Value().IsNull(); }
    QString AsString() const { return EditText(); }
    QString DisplayText() const { return DisplayTextOf(Value()); }
    QString EditText() const { return EditTextOf(Value()); }
    // The value's truth by the one boolean rule (BooleanValue.h).
    bool AsBoolean() const;

    // Value and display text of the record at `recordIndex` (0-based, in the
    // dataset's order, the record being inserted included), without moving
    // the current record. REQUIRES: 0 <= recordIndex < RecordCount().
    TValue ValueAt(int recordIndex) const;
    QString DisplayTextAt(int recordIndex) const { return DisplayTextOf(ValueAt(recordIndex)); }
    // The same text as a cell of limited width shows it: a display text of
    // more than 2 * maxChars characters gives only its first and last
    // maxChars characters with "\u2026" between them (ShortenedText), and a
    // long stored text is decoded only at its two ends. maxChars 0: whole.
    QString DisplayTextAt(int recordIndex, qsizetype maxChars) const;

    // Converts `text` and stores it in the current record.
    // REQUIRES: the dataset is in edit or insert state (EDatabaseError otherwise).
    // Throws EConvertError when the text does not fit the type, and its
    // ETextTooLong when a text is longer than the field's size; the field
    // then keeps its old value.
    void SetText(const QString& text);
    void SetAsString(const QString& text) { SetText(text); }
    void SetAsBoolean(bool value);
    void SetValue(const TValue& value);
    void Clear() { SetValue(TValue()); }

    // Conversions on their own, for controls that show values of other records.
    QString DisplayTextOf(const TValue& value) const;
    QString EditTextOf(const TValue& value) const;
    // Throws EConvertError as SetText does.
    TValue ValueFromText(const QString& text) const;

private:
    TDataSet& dataSet_;
    int fieldNo_;
    QString name_;
    TFieldType type_;
    int size_;
    TTextCounting counting_;
    QString label_;
    bool visible_ = true;
    TAlignment alignment_;
    QString editMask_;
    bool readOnly_ = false;
    std::string readOnlyReason_;
    bool autoIncrement_ = false;
    bool required_ = false;
    bool hasDefault_ = false;
};
