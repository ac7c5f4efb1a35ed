// The storage engine for Access 97-2003 files.
//
// Opening checks, before libmdb sees the file: the header names Jet 3 or
// Jet 4 (Access 2007 and later files are refused by name), the file is a
// whole number of pages and holds at least the catalog's pages, the
// database is not encoded and has no password (JetHeader.h). Then libmdb
// opens it read-only and the catalog is read for the user tables
// (JetCatalog.h). Every table definition is checked by ReadJetTableDef
// before libmdb reads its names; rows and values are decoded by
// TJetTableReader.
//
// Each row's key is its 1-based position in the table's order; the engine
// keeps where each row lives. Updates of columns that no index covers are
// written (JetUpdate.h): never into the file itself, always through a
// checked copy renamed over it, after which the engine reads the new file.
// Inserts and deletes are refused, as are changes to the columns marked
// read-only in the schema. A file or folder the user cannot write opens
// read-only.
//
// Another writer (a second program, or a second window of this one) also
// renames a new file over the path. Before each read from the start and each
// update the engine looks whether the path names another file; when that is
// a sound Access file whose open table has the same design (columns, types,
// indexes), it reads and writes that file from then on, and an update finds
// the row at its place there and writes it only when it still holds the
// values read. Any other file is not followed: the old file is read on and
// writes are refused as into a replaced file.
//
// Reading in slices goes a few data pages at a time, in the same order; a
// key is the row's position in that order, counted by the engine, whatever
// rows the caller inserts or erases meanwhile. Our own updates go between
// slices: they write a new file, which the next slice reads on from.

#include "JetStorage.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetCommit.h"
#include "JetDelete.h"
#include "JetDesign.h"
#include "JetHeader.h"
#include "JetInsert.h"
#include "JetTableReader.h"
#include "JetUpdate.h"
#include "JetValue.h"
#include "JetWrite.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TJetStorage final : public TStorageEngine
{
public:
    explicit TJetStorage(const std::string& path);

    bool IsReadOnly() const override { return !writable_; }
    std::string WhyReadOnly() const override { return writable_ ? std::string() : readOnlyWhy_; }
    TTableSchema OpenTable(const std::string& tableName) override;
    void BeginRead(TRowStore& rows) override;
    bool ReadSlice(TRowStore& rows, std::size_t maxRows) override;
    void EndRead() override { nextPage_.reset(); }
    bool Reading() const override { return nextPage_.has_value(); }
    std::vector<TValue> Insert(const std::vector<TValue>& values, std::int64_t& key) override;
    std::vector<TValue> Update(std::int64_t key, const std::vector<TValue>& original,
                               const std::vector<TValue>& current) override;
    void Delete(std::int64_t key, const std::vector<TValue>& original) override;

    std::vector<std::string> TableNames() const
    {
        std::vector<std::string> names;
        for (const TJetCatalogTable& t : tables_)
            names.push_back(t.name);
        return names;
    }

private:
    void RequireWritable() const
    {
        if (!writable_)
            throw EDatabaseError(std::string(kReadOnlyMessage) + " " + readOnlyWhy_);
    }
    [[noreturn]] void Refuse(const std::string& why) const
    {
        throw EDatabaseError(FormatMessage("The file '%s' could not be opened: %s", {path_, why}));
    }
    [[noreturn]] void Damaged(const EJetDamaged& e) const
    {
        throw EDatabaseError(FormatMessage("The file '%s' is damaged: %s.", {path_, e.what()}));
    }
    void CheckHeader();
    // The write's description for the open table.
    TJetUpdate Write() const;
    // Follows the file our commit renamed over the path, keeping the rows'
    // places (rows keep their slots), also when the write failed after.
    template <typename F> auto Following(F write);
    // Reads the file `realPath_` names again after our own commit renamed a new
    // file over it.
    void Reopen(const TFileIdentity& identity);
    // When another writer has renamed a new file over ours (the path names
    // another file now) and that file is a sound Access file whose open
    // table has the same design, reads and writes go to it from now on and
    // true is returned. Otherwise nothing changes: the old file is read on,
    // and writes are refused because the path names another file.
    bool FollowReplacement();

    std::string path_;      // as given: the name the messages use
    std::string realPath_;  // what a symbolic link names: the file read and written
    std::unique_ptr<TJetFile> file_;
    std::unique_ptr<TJetLibmdb> libmdb_;
    TJetHeader header_;
    TFileIdentity identity_;
    bool writable_ = false;
    std::string readOnlyWhy_; // why the file is only read, as a sentence for the user
    std::vector<TJetCatalogTable> tables_;
    std::optional<TJetTableDef> table_;
    std::string tableName_; // the open table, as the catalog spells it
    std::vector<TJetRowPlace> places_; // by key - 1
    std::optional<std::size_t> nextPage_; // a read in slices: the next data page to read
};

// A write replaces the file by a renamed copy. Through a symbolic link that
// would replace the link and leave its target as it was, so the engine works
// on the file the link names.
std::string RealPathOf(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

TJetStorage::TJetStorage(const std::string& path)
    : path_(path), realPath_(RealPathOf(path)), file_(std::make_unique<TJetFile>(realPath_))
{
    CheckHeader();
    try {
        libmdb_ = std::make_unique<TJetLibmdb>(realPath_);
        tables_ = ReadJetCatalog(*file_, *libmdb_);
    } catch (const EJetDamaged& e) {
        Damaged(e);
    }
    // Writable when the user may write the file and its folder (the copy is
    // made there), and neither is marked read-only for everyone: a file so
    // marked is never written, not even by an administrator.
    // A file with several names (hard links) is only read: the renamed copy
    // would change it under one name and leave the others as they were.
    const std::string& real = realPath_;
    const std::optional<TFileIdentity> identity = FileIdentityOf(real);
    struct stat fileInfo {}, folderInfo {};
    const bool fileWritable = identity && ::access(real.c_str(), R_OK | W_OK) == 0 &&
                              ::stat(real.c_str(), &fileInfo) == 0 && (fileInfo.st_mode & 0222);
    const bool folderWritable = FolderWritable(real) && ::stat(FolderOf(real).c_str(), &folderInfo) == 0 &&
                                (folderInfo.st_mode & 0222);
    writable_ = fileWritable && folderWritable && fileInfo.st_nlink == 1;
    if (!fileWritable)
        readOnlyWhy_ = FormatMessage("The file '%s' is open read-only.", {path_});
    else if (!folderWritable)
        readOnlyWhy_ = FormatMessage("The file '%s' is open read-only: its folder may not be written, and every "
                                     "change is saved through a copy made in that folder.", {path_});
    else if (fileInfo.st_nlink != 1)
        readOnlyWhy_ = FormatMessage("The file '%s' is open read-only: it has more than one name (hard links), and "
                                     "saving a change would change it under this name only, leaving the other "
                                     "names with the old file.", {path_});
    if (identity)
        identity_ = *identity;
    // Copies that a killed commit left beside the file go now, while no
    // other program is writing it.
    if (writable_)
        RemoveJetLeftoverCopies(real);
}

void TJetStorage::Reopen(const TFileIdentity& identity)
{
    identity_ = identity;
    places_.clear();
    const std::uint32_t page = table_ ? table_->page : 0;
    table_.reset();
    try {
        auto file = std::make_unique<TJetFile>(realPath_);
        file->SetLayout(file_->Layout());
        file_ = std::move(file);
        libmdb_ = std::make_unique<TJetLibmdb>(realPath_);
        if (page != 0)
            table_ = ReadJetTableWithProperties(*file_, *libmdb_, page);
    } catch (const EJetDamaged& e) {
        Damaged(e);
    }
}

bool TJetStorage::FollowReplacement()
{
    const std::optional<TFileIdentity> now = FileIdentityOf(realPath_);
    if (!now || *now == identity_ || !table_)
        return false;
    std::unique_ptr<TJetStorage> other;
    try {
        other = std::make_unique<TJetStorage>(realPath_);
        other->OpenTable(tableName_);
    } catch (const EDatabaseError&) {
        return false; // no Access file, or one without the table: a different file
    }
    // The identity taken after the open must be the one seen before it: a
    // file replaced again meanwhile is left for the next look.
    if (!(other->identity_ == *now) || other->file_->Layout().version != file_->Layout().version ||
        !SameJetDesign(*other->table_, *table_))
        return false;
    file_ = std::move(other->file_);
    libmdb_ = std::move(other->libmdb_);
    header_ = other->header_;
    identity_ = other->identity_;
    writable_ = other->writable_;
    readOnlyWhy_ = other->readOnlyWhy_;
    tables_ = std::move(other->tables_);
    table_ = std::move(other->table_);
    return true;
}

void TJetStorage::CheckHeader()
{
    std::vector<std::uint8_t> page0(kJetHeaderBytes);
    const std::size_t got = file_->ReadStart(page0);
    const std::string_view first(reinterpret_cast<const char*>(page0.data()), got);
    switch (JetHeaderKind(first)) {
    case TJetHeaderKind::NotJet: Refuse("it is not an Access database.");
    case TJetHeaderKind::Ace: Refuse("it is an Access 2007 or later database; only Access 97-2003 files can be read.");
    case TJetHeaderKind::Jet: break;
    }
    try {
        if (got < kJetHeaderBytes)
            throw EJetDamaged("the file ends inside the database header");
        const TJetHeader header = header_ = ReadJetHeader(page0);
        const TJetLayout& layout = JetLayout(header.version);
        if (file_->Size() % layout.pageSize != 0)
            throw EJetDamaged("its size, " + std::to_string(file_->Size()) + " bytes, is not a whole number of " +
                              std::to_string(layout.pageSize) + "-byte pages (the file is truncated)");
        file_->SetLayout(layout);
        if (file_->PageCount() <= kJetCatalogPage)
            throw EJetDamaged("the file ends before the table catalog (it is truncated)");
        if (header.encrypted)
            Refuse("the database is encrypted; encrypted Access databases cannot be read.");
        if (header.hasPassword)
            Refuse("the database is protected by a password; such Access databases cannot be read.");
    } catch (const EJetDamaged& e) {
        Damaged(e);
    }
}

TTableSchema TJetStorage::OpenTable(const std::string& tableName)
{
    const TJetCatalogTable* found = nullptr;
    for (const TJetCatalogTable& t : tables_)
        if (SameJetName(t.name, tableName)) {
            found = &t;
            break;
        }
    if (!found)
        throw EDatabaseError(FormatMessage("The table '%s' was not found in '%s'.", {tableName, path_}));
    table_.reset();
    tableName_ = found->name;
    try {
        table_ = ReadJetTableWithProperties(*file_, *libmdb_, found->page);
    } catch (const EJetDamaged& e) {
        Damaged(e);
    }
    TTableSchema schema;
    schema.name = found->name;
    for (const TJetColumn& c : table_->columns) {
        const TJetFieldType type = JetFieldType(c, file_->Layout().version);
        TColumnInfo info;
        info.name = c.name;
        info.type = type.type;
        info.size = type.size;
        // Access 2000 and later count UTF-16 units; Access 97 counts the
        // bytes of the file's code page.
        info.counting = file_->Layout().version == TJetVersion::Jet4
                            ? TTextCounting{TTextUnit::Utf16Units, 0}
                            : TTextCounting{TTextUnit::CodePageBytes, header_.codePage};
        // AutoNumber: a long counter, or a GUID the file makes up on insert.
        info.autoIncrement = c.IsAutomatic();
        // Yes/no columns hold no NULL: an empty one is stored as No. Other
        // columns as the file's properties say (Required, Default Value).
        const std::size_t column = std::size_t(&c - table_->columns.data());
        const TJetColumnProperties& rules = table_->properties.columns[column];
        info.required = c.type == kJetBool || rules.required;
        info.hasDefault = c.type == kJetBool || rules.defaultValue.has_value();
        // What can never be written here opens no editor; the grid tells
        // why when the user tries.
        const std::string refusal = JetColumnRefusal(*table_, column);
        info.readOnly = !refusal.empty();
        if (info.readOnly)
            info.readOnlyReason = JetColumnRefusalSentence(refusal);
        schema.columns.push_back(std::move(info));
    }
    return schema;
}

void TJetStorage::BeginRead(TRowStore& rows)
{
    if (!table_)
        throw EDatabaseError(FormatMessage("No table of '%s' is open.", {path_}));
    FollowReplacement();
    rows.Reset(table_->columns.size());
    // The count in the definition is only a hint; a damaged one must not
    // reserve more than the data pages can hold.
    const std::size_t maxRows = table_->dataPages.size() * (file_->Layout().pageSize / 8);
    places_.clear();
    places_.reserve(std::min<std::size_t>(table_->rowCount, maxRows));
    nextPage_ = 0;
}

bool TJetStorage::ReadSlice(TRowStore& rows, std::size_t maxRows)
{
    if (!nextPage_ || !table_) {
        nextPage_.reset();
        return true;
    }
    const std::size_t columns = table_->columns.size();
    try {
        TJetTableReader reader(*file_, *libmdb_, *table_);
        std::size_t got = 0;
        while (*nextPage_ < reader.PageCount() && got < maxRows) {
            reader.ForEachRowOfPage((*nextPage_)++, [&](const std::vector<TJetField>& fields) {
                places_.push_back(reader.Place());
                const std::size_t row = rows.AppendRow(std::int64_t(places_.size()));
                for (std::size_t c = 0; c < columns; ++c)
                    rows.Set(row, c, reader.Value(c, fields[c]));
                ++got;
            });
        }
        if (*nextPage_ < reader.PageCount())
            return false;
    } catch (const EJetDamaged& e) {
        nextPage_.reset();
        Damaged(e);
    } catch (...) {
        nextPage_.reset();
        throw;
    }
    nextPage_.reset();
    return true;
}

TJetUpdate TJetStorage::Write() const
{
    RequireWritable();
    if (!table_)
        throw EDatabaseError(FormatMessage("No table of '%s' is open.", {path_}));
    TJetUpdate update;
    update.path = realPath_;
    update.identity = identity_;
    update.version = file_->Layout().version;
    update.codePage = header_.codePage;
    update.table = &*table_;
    return update;
}

template <typename F> auto TJetStorage::Following(F write)
{
    std::optional<TFileIdentity> renamed;
    const auto follow = [&] {
        if (renamed) {
            std::vector<TJetRowPlace> places = places_;
            Reopen(*renamed);
            places_ = std::move(places);
        }
    };
    try {
        auto result = write(renamed);
        follow();
        return result;
    } catch (...) {
        follow();
        throw;
    }
}

std::vector<TValue> TJetStorage::Insert(const std::vector<TValue>& values, std::int64_t& key)
{
    TJetUpdate update = Write();
    TJetRowPlace place;
    std::vector<TValue> stored = Following([&](std::optional<TFileIdentity>& renamed) {
        return InsertJetRow(update, *libmdb_, values, place, renamed);
    });
    places_.push_back(place);
    key = std::int64_t(places_.size());
    return stored;
}

void TJetStorage::Delete(std::int64_t key, const std::vector<TValue>& original)
{
    TJetUpdate update = Write();
    if (key < 1 || std::size_t(key) > places_.size())
        throw EUpdateConflict();
    update.place = places_[std::size_t(key - 1)];
    Following([&](std::optional<TFileIdentity>& renamed) {
        DeleteJetRow(update, *libmdb_, original, renamed);
        return 0;
    });
}

std::vector<TValue> TJetStorage::Update(std::int64_t key, const std::vector<TValue>& original,
                                        const std::vector<TValue>& current)
{
    if (!table_)
        throw EDatabaseError(FormatMessage("No table of '%s' is open.", {path_}));
    if (key < 1 || std::size_t(key) > places_.size())
        throw EUpdateConflict();
    // Rows keep their places when a writer changes values in place, so the
    // row read from the old file is looked for at the same place in the new
    // one, and the optimistic check of UpdateJetRow finds out whether it
    // changed.
    FollowReplacement();
    RequireWritable();
    TJetUpdate update;
    update.path = realPath_;
    update.identity = identity_;
    update.version = file_->Layout().version;
    update.codePage = header_.codePage;
    update.table = &*table_;
    update.place = places_[std::size_t(key - 1)];
    std::optional<TFileIdentity> renamed;
    std::vector<TValue> stored;
    try {
        stored = UpdateJetRow(update, *libmdb_, original, current, renamed);
    } catch (...) {
        if (renamed) {
            // The new file took the name; read from it, whatever failed after.
            std::vector<TJetRowPlace> places = places_;
            Reopen(*renamed);
            places_ = std::move(places);
        }
        throw;
    }
    if (renamed) {
        std::vector<TJetRowPlace> places = places_; // rows keep their slots
        Reopen(*renamed);
        places_ = std::move(places);
    } else {
        stored = current; // nothing changed
    }
    return stored;
}

} // namespace

bool LooksLikeJet(std::string_view header)
{
    return JetHeaderKind(header) != TJetHeaderKind::NotJet;
}

std::unique_ptr<TStorageEngine> OpenJetStorage(const std::string& path)
{
    return std::make_unique<TJetStorage>(path);
}

std::vector<std::string> ListJetTables(const std::string& path)
{
    return TJetStorage(path).TableNames();
}
