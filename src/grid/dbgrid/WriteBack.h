#pragma once
// Write-back: how an edited cell's text and a toggled check box reach the
// table. Plain functions over a data link and a field; the grid calls them
// and tests call them directly.

#include "ColumnItem.h"
#include "DataSource.h"
#include "EditSession.h"

#include <QLocale>
#include <QString>

#include <exception>
#include <functional>

// `text` without the thousands separators of `locale`, when every one of
// them stands between groups of exactly three digits in the integer part
// ("1.234.567,5", "1.000" in German); otherwise `text` unchanged ("12.75",
// "1.2345", "1,5.000" keep their separators, so the field refuses them).
QString WithoutThousandsSeparators(const QString& text, const QLocale& locale = QLocale());

// The write that a post asks for (the data link's UpdateData): when the
// session's pending text has not reached the field, writes it, with the
// locale's thousands separators removed for numeric fields, and marks it
// written. Throws what TField::SetText throws (EConvertError for a refused
// text); the session then still needs the write.
void WritePendingText(TEditSession& session, TField& field);

enum class TCellPostOutcome {
    NotWritten,  // the table was not in edit or insert state (Esc had cancelled)
    Unchanged,   // an untouched new record: left for the table to drop
    Posted,      // the value reached the field and the record was stored
    Refused,     // the field refused the text even without separators: cancelled
    Failed,      // the database refused the record: reported, then cancelled
};

// Receives an error that must reach the user (the default error handler).
using TErrorReport = std::function<void(const std::exception&)>;

// Leaving an edited cell of `field` (edit post mode epCell):
// - nothing when the table is not in edit or insert state;
// - an unchanged text on a new record that holds nothing yet writes
//   nothing and leaves the record to be dropped when the user moves on;
// - a changed text longer than the field's size throws the field's
//   ETextTooLong at once: nothing is posted or cancelled, and the record
//   stays in edit or insert state with the session still needing the write;
// - otherwise the text is written as the field's text (a refusal is
//   swallowed) and the record posted; the post writes the text once more
//   without thousands separators when it had been refused
//   (WritePendingText, through UpdateData);
// - a post refused by the field's conversion cancels the record's changes
//   silently; a post refused by the database is reported through `report`
//   first, then cancelled, and after a conflict with another writer the
//   records are read again so the row shows what the file now holds;
// - a post that could not reach the database server (EServerUnreachable)
//   throws at once, as a text too long does: nothing is cancelled, and the
//   record stays in edit or insert state for the user to post again.
TCellPostOutcome PostCellEdit(TDataLink& link, TField& field, TEditSession& session, const TErrorReport& report);

// Toggles a check-box cell: puts the record into edit state through the
// link's data source (automatic editing), then a boolean field takes the
// opposite of what its box shows, in the form its value already has
// (ToggledBoolean), and any other field takes CheckFalse when its text equals
// CheckTrue (letter case aside) and CheckTrue otherwise; with `post` the
// record is posted at once. Returns false, changing nothing, when the
// record cannot be put into edit state. Errors propagate; a failed post
// leaves the record in edit state.
bool ToggleCheckBox(TDataLink& link, TField& field, const TDBGridColumnItem& item, bool post);
