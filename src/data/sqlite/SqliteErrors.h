#pragma once
// The texts of the SQLite engine's errors. Each names the file, the table or
// the field concerned and the reason, so that the message box the user sees
// says what went wrong without further context.

#include <string>
#include <string_view>

// What the engine was doing when SQLite reported an error; it picks the
// wording of the general texts.
enum class TSqliteAction { Open, Read, Write };

// Builds the text for SQLite result code `rc` (extended codes accepted) with
// SQLite's own message `reason`, for the file `path`. Locked, damaged,
// read-only and "not a database" files get their own wording; constraint
// failures on `tableName` are turned into texts that name the field.
std::string SqliteErrorText(int rc, std::string_view reason, const std::string& path,
                            const std::string& tableName, TSqliteAction action);

// "The field 'X' cannot contain a Null value."
std::string NullFieldText(const std::string& field);

// The text for a value longer than the field's declared size.
std::string FieldTooSmallText(const std::string& field, int size);

// The read-only refusal: starts with kReadOnlyMessage and names the file.
std::string ReadOnlyText(const std::string& path);

// "The table 'X' was not found in 'path'."
std::string MissingTableText(const std::string& table, const std::string& path);

// The table opened is no longer in the file: another program dropped it or
// wrote another database over the file.
std::string TableGoneText(const std::string& table, const std::string& path);

// The table opened is in the file with other fields now.
std::string TableChangedText(const std::string& table, const std::string& path);

// A write refused because the folder that holds `path` cannot be written
// (the file itself can), so the change's journal cannot be made there.
std::string ReadOnlyFolderText(const std::string& path);

// "The file 'path' was not found." and the like, for files SQLite is not
// asked to open because they are missing or are folders.
std::string MissingFileText(const std::string& path);
std::string FolderText(const std::string& path);

// "The file 'path' is not a regular file." for a FIFO, socket or device.
std::string NotRegularFileText(const std::string& path);

// A write-ahead-log file whose log SQLite cannot open in `folder`, which
// cannot be written.
std::string WalFolderText(const std::string& path, const std::string& folder, std::string_view reason);
