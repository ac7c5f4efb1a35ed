// The messages of one paste: kept in order, shown at the end. Errors go
// through Guarded, so each reaches the default error handler exactly as if
// it had left the paste, and the handler's box shows it; texts go to
// ShowMessage.

#include "PasteMessages.h"

#include "Application.h"
#include "MessageBox.h"

void TPasteMessages::AddError(std::exception_ptr error)
{
    if (error)
        entries_.push_back({std::move(error), QString()});
}

void TPasteMessages::AddText(const QString& text)
{
    entries_.push_back({nullptr, text});
}

void TPasteMessages::Show()
{
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    for (const Entry& entry : entries) {
        if (entry.error)
            Guarded([&] { std::rethrow_exception(entry.error); });
        else
            Guarded([&] { ShowMessage(entry.text); });
    }
}

QString LinesNotWrittenText(int count)
{
    return count == 1 ? QStringLiteral("1 line was not written because the table has no more records.")
                      : QStringLiteral("%1 lines were not written because the table has no more records.").arg(count);
}
