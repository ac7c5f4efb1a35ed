#pragma once
// TTextLengthValidator: holds a line edit's text within a size counted in
// the unit of the field's storage (characters, UTF-16 units or code-page
// bytes), where QLineEdit's own maximum length counts UTF-16 units and may
// cut a surrogate pair in two.
//
// Every change the user makes (a typed character, a text pasted with
// Ctrl+V, a character composed by an input method) reaches validate() as
// the whole new text. The validator finds the part that changed against the
// last text it accepted and, when the new text is too long, keeps only the
// longest start of the inserted part, made of whole characters, that fits;
// an insertion that nothing of fits leaves the text as it was. A text that
// was already longer when it was loaded (stored by another program) may
// stay that long, never grow.

#include "TextLimit.h"

#include <QValidator>

class TTextLengthValidator : public QValidator
{
public:
    explicit TTextLengthValidator(QObject* parent) : QValidator(parent) {}

    // Starts over with the editor holding `text` and the field's `limit`;
    // the text may then grow up to the limit, or up to its own length when
    // it is longer.
    void Reset(const QString& text, const TTextLimit& limit);
    // The limit in force for this edit (at least as large as the loaded
    // text).
    const TTextLimit& Limit() const { return limit_; }

    State validate(QString& input, int& pos) const override;

private:
    TTextLimit limit_;
    mutable QString accepted_;
};
