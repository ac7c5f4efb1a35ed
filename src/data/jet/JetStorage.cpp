// The read-only storage engine for Access 97-2003 files.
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
// Each row's key is its 1-based position in the table's order. Every write
// is refused: the engine never opens the file for writing.

#include "JetStorage.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetHeader.h"
#include "JetTableReader.h"
#include "JetValue.h"

#include <algorithm>
#include <optional>

namespace {

class TJetStorage final : public TStorageEngine
{
public:
    explicit TJetStorage(const std::string& path);

    bool IsReadOnly() const override { return true; }
    TTableSchema OpenTable(const std::string& tableName) override;
    void ReadAll(TRowStore& rows) override;
    std::vector<TValue> Insert(const std::vector<TValue>&, std::int64_t&) override { RefuseWrite(); }
    std::vector<TValue> Update(std::int64_t, const std::vector<TValue>&, const std::vector<TValue>&) override
    {
        RefuseWrite();
    }
    void Delete(std::int64_t, const std::vector<TValue>&) override { RefuseWrite(); }

    std::vector<std::string> TableNames() const
    {
        std::vector<std::string> names;
        for (const TJetCatalogTable& t : tables_)
            names.push_back(t.name);
        return names;
    }

private:
    [[noreturn]] void RefuseWrite() const
    {
        throw EDatabaseError(FormatMessage("%s The file '%s' is open read-only.", {kReadOnlyMessage, file_.Path()}));
    }
    [[noreturn]] void Refuse(const std::string& why) const
    {
        throw EDatabaseError(FormatMessage("The file '%s' could not be opened: %s", {file_.Path(), why}));
    }
    [[noreturn]] void Damaged(const EJetDamaged& e) const
    {
        throw EDatabaseError(FormatMessage("The file '%s' is damaged: %s.", {file_.Path(), e.what()}));
    }
    void CheckHeader();

    TJetFile file_;
    std::unique_ptr<TJetLibmdb> libmdb_;
    std::vector<TJetCatalogTable> tables_;
    std::optional<TJetTableDef> table_;
};

TJetStorage::TJetStorage(const std::string& path) : file_(path)
{
    CheckHeader();
    try {
        libmdb_ = std::make_unique<TJetLibmdb>(path);
        tables_ = ReadJetCatalog(file_, *libmdb_);
    } catch (const EJetDamaged& e) {
        Damaged(e);
    }
}

void TJetStorage::CheckHeader()
{
    std::vector<std::uint8_t> page0(kJetHeaderBytes);
    const std::size_t got = file_.ReadStart(page0);
    const std::string_view first(reinterpret_cast<const char*>(page0.data()), got);
    switch (JetHeaderKind(first)) {
    case TJetHeaderKind::NotJet: Refuse("it is not an Access database.");
    case TJetHeaderKind::Ace: Refuse("it is an Access 2007 or later database; only Access 97-2003 files can be read.");
    case TJetHeaderKind::Jet: break;
    }
    try {
        if (got < kJetHeaderBytes)
            throw EJetDamaged("the file ends inside the database header");
        const TJetHeader header = ReadJetHeader(page0);
        const TJetLayout& layout = JetLayout(header.version);
        if (file_.Size() % layout.pageSize != 0)
            throw EJetDamaged("its size, " + std::to_string(file_.Size()) + " bytes, is not a whole number of " +
                              std::to_string(layout.pageSize) + "-byte pages (the file is truncated)");
        file_.SetLayout(layout);
        if (file_.PageCount() <= kJetCatalogPage)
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
        throw EDatabaseError(FormatMessage("The table '%s' was not found in '%s'.", {tableName, file_.Path()}));
    table_.reset();
    try {
        table_ = ReadJetTable(file_, *libmdb_, found->page);
    } catch (const EJetDamaged& e) {
        Damaged(e);
    }
    TTableSchema schema;
    schema.name = found->name;
    for (const TJetColumn& c : table_->columns) {
        const TJetFieldType type = JetFieldType(c, file_.Layout().version);
        TColumnInfo info;
        info.name = c.name;
        info.type = type.type;
        info.size = type.size;
        // AutoNumber: a long counter, or a GUID the file makes up on insert.
        info.autoIncrement = c.IsAutoLong() || c.IsAutoGuid();
        info.required = c.type == kJetBool; // yes/no columns hold no NULL
        schema.columns.push_back(std::move(info));
    }
    return schema;
}

void TJetStorage::ReadAll(TRowStore& rows)
{
    if (!table_)
        throw EDatabaseError(FormatMessage("No table of '%s' is open.", {file_.Path()}));
    const std::size_t columns = table_->columns.size();
    rows.Reset(columns);
    // The count in the definition is only a hint; a damaged one must not
    // reserve more than the data pages can hold.
    const std::size_t maxRows = table_->dataPages.size() * (file_.Layout().pageSize / 8);
    rows.Reserve(std::min<std::size_t>(table_->rowCount, maxRows));
    try {
        TJetTableReader reader(file_, *libmdb_, *table_);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            const std::size_t row = rows.AppendRow(std::int64_t(rows.RowCount()) + 1);
            for (std::size_t c = 0; c < columns; ++c)
                rows.Set(row, c, reader.Value(c, fields[c]));
        });
    } catch (const EJetDamaged& e) {
        rows.Reset(columns);
        Damaged(e);
    }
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
