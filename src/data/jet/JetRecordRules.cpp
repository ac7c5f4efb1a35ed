// The field rules on a record (see JetRecordRules.h), checked in the order
// Access checks them: Required, Allow Zero Length, each column's rule in
// column order, the table's rule. A yes/no column is never NULL (an empty
// one is stored as No), and an AutoNumber gets the file's value, so neither
// is held to Required.

#include "JetRecordRules.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetDefaultValue.h"
#include "JetFieldRules.h"
#include "NullFieldsText.h"

namespace {

// The sentence that ends each refusal, chosen by whether a new record (kNotAdded) or a change
// (kNotWritten) is being checked.
constexpr const char* kNotAdded = "The record was not added.";
constexpr const char* kNotWritten = "The change was not written.";

// Joins the text and the sentence with a space; it always throws.
[[noreturn]] void Refuse(const std::string& text, const char* notDone)
{
    throw EDatabaseError(text + " " + notDone);
}

// Reads the table's properties again on every call; when they cannot be read, the whole write is
// refused, since the rules it must keep are unknown.
TJetTableProperties RulesNow(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table,
                             const char* notDone)
{
    TJetTableProperties rules = ReadJetTableProperties(file, libmdb, table);
    if (!rules.problem.empty())
        Refuse(FormatMessage("The field rules of the table in '%s' cannot be read: %s.", {file.Path(), rules.problem}),
               notDone);
    return rules;
}

// `check[c]`: column c is written and held to its column's rules.
void Check(const TJetTableDef& table, const TJetTableProperties& rules, TJetVersion version,
           const std::vector<TValue>& values, const std::vector<bool>& check, const char* notDone)
{
    // Required is checked before all other rules, and every missing column is collected, so one
    // error names them all; yes/no and automatic columns are left out.
    std::vector<std::string> missing;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const TJetColumn& column = table.columns[c];
        if (check[c] && rules.columns[c].required && values[c].IsNull() && column.type != kJetBool &&
            !column.IsAutomatic())
            missing.push_back(column.name);
    }
    if (!missing.empty())
        throw EDatabaseError(NullFieldsText(missing));
    // Allow Zero Length applies only to text and memo columns, and only an empty Text value breaks
    // it; a Null passes this check.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const TJetColumn& column = table.columns[c];
        if (check[c] && !rules.columns[c].allowZeroLength && (column.type == kJetText || column.type == kJetMemo) &&
            values[c].Kind() == TValueKind::Text && values[c].AsBytes().empty())
            Refuse(FormatMessage("The field '%s' cannot hold an empty text (its Allow Zero Length is No); leave it "
                                 "empty (Null) or enter a text.", {column.name}), notDone);
    }
    // The rules see all columns, not only the checked ones, so a rule may refer to any value of
    // the record.
    std::vector<TJetRuleColumn> columns;
    for (const TJetColumn& column : table.columns)
        columns.push_back({column.name, column.type});
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const TJetColumnProperties& p = rules.columns[c];
        if (!check[c] || p.validationRule.empty())
            continue;
        // A column's rule is built with its column index, the table's rule with -1. A rule this
        // program cannot evaluate refuses the write rather than being skipped.
        const TJetFieldRule rule(p.validationRule, columns, int(c), version);
        if (!rule.Unsupported().empty())
            Refuse(FormatMessage("The validation rule '%s' of the field '%s' cannot be checked by this program (%s).",
                                 {p.validationRule, table.columns[c].name, rule.Unsupported()}), notDone);
        // Only a result equal to false refuses. The rule's own Validation Text, when set, is the
        // whole message, without the closing sentence.
        if (rule.Evaluate(values) == false)
            throw EDatabaseError(!p.validationText.empty()
                                     ? p.validationText
                                     : FormatMessage("The value of the field '%s' breaks its validation rule '%s'. %s",
                                                     {table.columns[c].name, p.validationRule, notDone}));
    }
    // The table's rule is checked last and on every call, whichever columns `check` marks.
    if (!rules.validationRule.empty()) {
        const TJetFieldRule rule(rules.validationRule, columns, -1, version);
        if (!rule.Unsupported().empty())
            Refuse(FormatMessage("The table's validation rule '%s' cannot be checked by this program (%s).",
                                 {rules.validationRule, rule.Unsupported()}), notDone);
        if (rule.Evaluate(values) == false)
            throw EDatabaseError(!rules.validationText.empty()
                                     ? rules.validationText
                                     : FormatMessage("The record breaks the table's validation rule '%s'. %s",
                                                     {rules.validationRule, notDone}));
    }
}

} // namespace

// Fills each Null, non-automatic column that has a Default Value with the default, refuses when
// the default cannot be evaluated, then holds every column to its rules and returns the filled
// values to be stored.
std::vector<TValue> JetNewRecordValues(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table,
                                       const std::vector<TValue>& posted)
{
    const TJetTableProperties rules = RulesNow(file, libmdb, table, kNotAdded);
    std::vector<TValue> values = posted;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const TJetColumn& column = table.columns[c];
        const std::optional<std::string>& expression = rules.columns[c].defaultValue;
        // A posted value is kept even when a default exists; a default applies only to a Null.
        if (!values[c].IsNull() || column.IsAutomatic() || !expression)
            continue;
        const std::optional<TValue> value = JetDefaultValue(*expression, column);
        if (!value)
            Refuse(FormatMessage("The field '%s' was left empty, and its default value '%s' cannot be evaluated by "
                                 "this program; enter a value.", {column.name, *expression}), kNotAdded);
        values[c] = *value;
    }
    Check(table, rules, file.Layout().version, values, std::vector<bool>(values.size(), true), kNotAdded);
    return values;
}

// Only the columns whose value differs from `original` are held to their column rules, so a
// Required column that was already Null and stays Null passes; the table's rule is still evaluated
// over the whole current record.
void CheckJetChangedRecord(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table,
                           const std::vector<TValue>& original, const std::vector<TValue>& current)
{
    const TJetTableProperties rules = RulesNow(file, libmdb, table, kNotWritten);
    std::vector<bool> changed(current.size());
    for (std::size_t c = 0; c < current.size(); ++c)
        changed[c] = !(original[c] == current[c]);
    Check(table, rules, file.Layout().version, current, changed, kNotWritten);
}
