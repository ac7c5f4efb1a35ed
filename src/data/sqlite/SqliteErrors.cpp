// Turning SQLite result codes into user-facing texts.
//
// SQLite reports constraint failures as "NOT NULL constraint failed: T.c",
// "UNIQUE constraint failed: T.a, T.b" or "CHECK constraint failed: <rule>".
// The column lists are cut out of these messages and the table prefix is
// dropped, so the texts name fields the way the grid shows them. Every other
// code gets a sentence naming the file followed by SQLite's own reason.

#include "SqliteErrors.h"

#include "Exception.h"
#include "FileIdentity.h"
#include "StorageEngine.h"

#include <sqlite3.h>

namespace {

// Returns the text after "<prefix>: " in `reason`, or an empty view.
std::string_view AfterColon(std::string_view reason)
{
    // Finds the first ": ", so "UNIQUE constraint failed: T.a, T.b" yields "T.a, T.b". A reason
    // without one yields an empty view, and FieldList then turns that into an empty string.
    const auto colon = reason.find(": ");
    return colon == std::string_view::npos ? std::string_view{} : reason.substr(colon + 2);
}

// "T.a, T.b" -> "'a', 'b'": the columns of a constraint message, quoted,
// without their table prefix.
std::string FieldList(std::string_view columns, const std::string& tableName)
{
    std::string out;
    while (!columns.empty()) {
        auto comma = columns.find(", ");
        std::string_view item = columns.substr(0, comma);
        // Drops the table's own name and dot only when something follows them. With tableName
        // "my.t", "my.t.c" gives "c". Any other item loses everything up to its last dot, so "x.c"
        // gives "c" and "c" stays "c".
        if (!tableName.empty() && item.size() > tableName.size() + 1
            && item.substr(0, tableName.size()) == tableName && item[tableName.size()] == '.')
            item.remove_prefix(tableName.size() + 1);
        else if (auto dot = item.rfind('.'); dot != std::string_view::npos)
            item.remove_prefix(dot + 1);
        if (!out.empty())
            out += ", ";
        out += "'" + std::string(item) + "'";
        // Steps past the ", " separator. After the last item there is no comma, so the view
        // becomes empty and the loop ends: "T.a, T.b" becomes "'a', 'b'".
        columns = comma == std::string_view::npos ? std::string_view{} : columns.substr(comma + 2);
    }
    return out;
}

// `rc` is the full extended code here, so a plain SQLITE_CONSTRAINT or an extended code not listed
// gets the general wording with SQLite's reason.
std::string ConstraintText(int rc, std::string_view reason, const std::string& tableName)
{
    const std::string detail(AfterColon(reason));
    switch (rc) {
    case SQLITE_CONSTRAINT_NOTNULL:
        return FormatMessage("The field %s cannot contain a Null value.", {FieldList(detail, tableName)});
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: {
        const std::string fields = FieldList(detail, tableName);
        // FieldList joins names with ", ", so "'a', 'b'" selects "fields" and "'a'" selects
        // "field".
        const bool several = fields.find(", ") != std::string::npos;
        return FormatMessage("The change was not made because it would create a duplicate value in the %s %s.",
                             {several ? "fields" : "field", fields});
    }
    // The rule text is shown as SQLite gives it after the colon, without passing through
    // FieldList.
    case SQLITE_CONSTRAINT_CHECK:
        return FormatMessage("The value breaks the rule '%s' of the table '%s'.", {detail, tableName});
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return FormatMessage("The change was not made because it breaks a link to another table: %s",
                             {std::string(reason)});
    case SQLITE_CONSTRAINT_DATATYPE:
        return FormatMessage("A value does not fit its field: %s", {std::string(reason)});
    case SQLITE_CONSTRAINT_TRIGGER:
        return std::string(reason);   // the text a trigger raised
    default:
        return FormatMessage("The change was not made: %s", {std::string(reason)});
    }
}

} // namespace

std::string SqliteErrorText(int rc, std::string_view reason, const std::string& path,
                            const std::string& tableName, TSqliteAction action)
{
    const std::string why(reason);
    // Masking with 0xff reduces an extended code to its primary one (SQLITE_READONLY_DIRECTORY to
    // SQLITE_READONLY), so each family shares one wording. The unmasked `rc` still reaches the
    // read-only check and ConstraintText.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FormatMessage("The file '%s' is locked by another program: %s", {path, why});
    case SQLITE_NOTADB:
        return FormatMessage("The file '%s' is not a database: %s", {path, why});
    case SQLITE_CORRUPT:
        return FormatMessage("The file '%s' is damaged: %s", {path, why});
    case SQLITE_READONLY:
        // The file can be written but its journal cannot be made.
        if (rc == SQLITE_READONLY_DIRECTORY)
            return ReadOnlyFolderText(path);
        return ReadOnlyText(path);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return FormatMessage("The file '%s' could not be opened: %s", {path, why});
    case SQLITE_CONSTRAINT:
        return ConstraintText(rc, reason, tableName);
    default:
        break;
    }
    // Codes not matched above are worded by what the engine was doing. Write breaks out to the
    // text after the switch.
    switch (action) {
    case TSqliteAction::Open:
        return FormatMessage("The file '%s' could not be opened: %s", {path, why});
    case TSqliteAction::Read:
        return FormatMessage("The file '%s' could not be read: %s", {path, why});
    case TSqliteAction::Write:
        break;
    }
    return FormatMessage("The change could not be written to '%s': %s", {path, why});
}

std::string NullFieldText(const std::string& field)
{
    // CheckValues raises this before writing, for a NOT NULL field that the file would not fill in
    // itself.
    return FormatMessage("The field '%s' cannot contain a Null value.", {field});
}

std::string FieldTooSmallText(const std::string& field, int size)
{
    // The size is passed as text because every argument of FormatMessage is a string: a size of 20
    // reads "at most 20 characters". CheckValues counts code points, not bytes.
    return FormatMessage(
        "The field '%s' is too small to accept the amount of data you attempted to add (at most %s characters).",
        {field, std::to_string(size)});
}

std::string ReadOnlyText(const std::string& path)
{
    // Begins with kReadOnlyMessage, the same prefix RequireWritable puts before a table's own
    // reason, so every read-only refusal opens alike.
    return FormatMessage("%s The file '%s' is open read-only.", {kReadOnlyMessage, path});
}

std::string MissingTableText(const std::string& table, const std::string& path)
{
    return FormatMessage("The table '%s' was not found in '%s'.", {table, path});
}

std::string TableGoneText(const std::string& table, const std::string& path)
{
    // MeetTheFileAsItIs uses this text when LoadTable finds no table of that name after the file
    // is reopened, and TableChangedText when the table is found with other columns or another way
    // of locating rows.
    return FormatMessage("The table '%s' is no longer in the file '%s': another program removed it, or wrote another "
                         "database over the file, after it was opened. Nothing was written.",
                         {table, path});
}

std::string TableChangedText(const std::string& table, const std::string& path)
{
    return FormatMessage("The table '%s' in the file '%s' no longer has the fields it had when it was opened: another "
                         "program changed it, or wrote another database over the file. Nothing was written.",
                         {table, path});
}

std::string ReadOnlyFolderText(const std::string& path)
{
    // FolderOf(path) supplies the folder named second, the one where the journal would have to be
    // created.
    return FormatMessage("The change could not be written to '%s' because its folder '%s' cannot be written: each "
                         "change needs a journal file there for a moment.",
                         {path, FolderOf(path)});
}

std::string MissingFileText(const std::string& path)
{
    return FormatMessage("The file '%s' was not found.", {path});
}

std::string FolderText(const std::string& path)
{
    return FormatMessage("The file '%s' could not be opened: it is a folder.", {path});
}

std::string NotRegularFileText(const std::string& path)
{
    return FormatMessage("The file '%s' is not a regular file.", {path});
}

std::string WalFolderText(const std::string& path, const std::string& folder, std::string_view reason)
{
    // SQLite's own reason comes last, as in the other texts, so the underlying cause stays
    // visible.
    return FormatMessage("The file '%s' uses a write-ahead log, which cannot be read because the folder '%s' "
                         "cannot be written: %s",
                         {path, folder, std::string(reason)});
}
