// Write-back of a cell edit, in this order:
//   1. nothing unless the table is in edit or insert state (Esc may have
//      cancelled it while the editor was open);
//   2. the pending text is written as the field's text, so the data layer
//      converts it in the user's locale; a refusal is swallowed and the field
//      keeps its old value;
//   3. the record is posted; when step 2 was refused and the user had
//      changed the text, the text is first written once more with the
//      locale's thousands separators removed (numeric fields), so "1,234.5"
//      is stored as 1234.5. Separators are removed only where they group
//      digits: every one must stand between groups of exactly three digits
//      in the integer part. Otherwise the text stays as typed and is
//      refused: under a German locale "12.75" (a decimal point typed where
//      the comma belongs) must not become 1275;
//   4. a failed post cancels all pending changes of the record, so a new
//      record that was never stored disappears. A text the field's own
//      conversion refuses stays silent; an error of the database (a
//      constraint, a locked file, a full disk, a row another program
//      changed) goes to the error report before the cancel, and after a
//      conflict the records are read again.
// A text longer than the field's size is the exception to steps 2 to 4: the
// field refuses it whole (ETextTooLong, which names the field and its size)
// and PostCellEdit passes that on at once, before any post, so the record
// stays in edit state and the grid keeps the editor open. The field is only
// given a text the user changed, so a stored text longer than the size is
// never refused, nor cut, when the user did not touch it.

#include "WriteBack.h"

#include "Exception.h"

namespace {

// True when `text` holds the locale's group separator only between groups of
// exactly three digits in its integer part (before the decimal point or an
// exponent): "1.234.567,5" and "1.000" in German, not "12.75" or "1.2345".
bool SeparatorsGroupDigits(const QString& text, const QLocale& locale, const QString& separator)
{
    QString number = text.trimmed();
    for (const QString& sign : {locale.negativeSign(), locale.positiveSign(), QStringLiteral("-"), QStringLiteral("+")}) {
        if (!sign.isEmpty() && number.startsWith(sign)) {
            number.remove(0, sign.size());
            break;
        }
    }
    qsizetype end = number.indexOf(locale.decimalPoint());
    for (const QString& exponent : {locale.exponential(), QStringLiteral("e"), QStringLiteral("E")}) {
        const qsizetype at = number.indexOf(exponent, 0, Qt::CaseInsensitive);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    if (end >= 0 && number.indexOf(separator, end) >= 0)
        return false;   // a separator among the decimals groups nothing
    const QStringList groups = number.left(end < 0 ? number.size() : end).split(separator);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& group = groups[i];
        const bool sized = i == 0 ? group.size() >= 1 && group.size() <= 3 : group.size() == 3;
        if (!sized)
            return false;
        for (const QChar c : group) {
            if (!c.isDigit())
                return false;
        }
    }
    return true;
}

} // namespace

QString WithoutThousandsSeparators(const QString& text, const QLocale& locale)
{
    const QString separator = locale.groupSeparator();
    if (separator.isEmpty() || !text.contains(separator) || !SeparatorsGroupDigits(text, locale, separator))
        return text;
    QString result = text;
    result.remove(separator);
    return result;
}

void WritePendingText(TEditSession& session, TField& field)
{
    if (!session.NeedsWrite())
        return;
    const QString text =
        IsNumericType(field.DataType()) ? WithoutThousandsSeparators(session.Text()) : session.Text();
    field.SetText(text);
    session.MarkWritten();
}

TCellPostOutcome PostCellEdit(TDataLink& link, TField& field, TEditSession& session, const TErrorReport& report)
{
    TDataSet* dataSet = link.DataSet();
    if (!dataSet || !link.Editing())
        return TCellPostOutcome::NotWritten;
    if (!session.Changed() && dataSet->State() == dsInsert && !dataSet->Modified())
        return TCellPostOutcome::Unchanged;

    if (session.NeedsWrite()) {
        try {
            field.SetText(session.Text());
            session.MarkWritten();
        } catch (const ETextTooLong&) {
            // The user must shorten the text or cancel: nothing is posted
            // or cancelled, and the caller keeps the edit open.
            throw;
        } catch (const Exception&) {
            // Refused for now: the post below tries once more.
        }
    }
    try {
        WritePendingText(session, field);
        dataSet->Post();
        return TCellPostOutcome::Posted;
    } catch (const EConvertError&) {
        dataSet->Cancel();
        return TCellPostOutcome::Refused;
    } catch (const EServerUnreachable&) {
        // The database server could not be reached: nothing was written,
        // and nothing typed is dropped; the caller keeps the edit open.
        throw;
    } catch (const std::exception& error) {
        if (report)
            report(error);
        try {
            // After a conflict with another program this also reads the
            // record again, so the row shows what the file holds.
            dataSet->Cancel();
        } catch (const std::exception& rereadError) {
            if (report)
                report(rereadError);
        }
        return TCellPostOutcome::Failed;
    }
}

bool ToggleCheckBox(TDataLink& link, TField& field, const TDBGridColumnItem& item, bool post)
{
    if (!link.Edit())
        return false;
    if (field.DataType() == ftBoolean)
        field.SetValue(ToggledBoolean(field.Value()));
    else if (field.DisplayText().compare(item.CheckTrue, Qt::CaseInsensitive) == 0)
        field.SetText(item.CheckFalse);
    else
        field.SetText(item.CheckTrue);
    if (post)
        link.DataSet()->Post();
    return true;
}
