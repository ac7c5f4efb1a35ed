// The consistency checker's driver: the header, the file's map of free
// pages, the catalog, and per table its definition chain and page maps
// (what is checked is listed in JetCheck.h).
//
// Page 1 holds, in its row 0, the map of free pages of the whole file, in
// the format of a table's usage map; its bits may run past the end of the
// file, which counts as free. Every page that something uses is claimed by
// that owner: a page claimed by two owners, or claimed and marked free, is
// a problem. Pages neither used nor free are not: Access leaves such pages
// behind (empty pages at the end of a grown file, for example).
//
// Tables are the catalog's rows of type 1, system tables included, plus the
// catalog itself on page 2.

#include "JetCheck.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetChecker.h"
#include "JetHeader.h"
#include "JetTableReader.h"

#include <algorithm>

std::string TJetProblem::Text() const
{
    return "page " + std::to_string(page) + ", offset " + std::to_string(offset) + ": " + what;
}

std::vector<TJetProblem> CheckJetFile(const std::string& path, std::vector<TJetProblem>* notes)
{
    TJetChecker checker(path);
    std::vector<TJetProblem> problems = checker.Run();
    if (notes)
        *notes = checker.Notes();
    return problems;
}

void TJetChecker::Report(std::uint32_t page, std::size_t offset, std::string what)
{
    problems_.push_back({page, offset, std::move(what)});
}

// Notes are kept apart from problems and reach the caller only through the notes pointer of
// CheckJetFile.
void TJetChecker::Note(std::uint32_t page, std::size_t offset, std::string what)
{
    notes_.push_back({page, offset, std::move(what)});
}

// Records which owner uses each page, and the first claim on a page sets its owner. A later claim
// by the same owner passes. So does a shared claim on a page whose first claim was also shared,
// whatever the owner's name. For example, page 40 claimed shared by the file's map and then shared
// as "usage maps" passes, but a later plain claim on it by a table is reported. A plain first
// claim followed by a shared one is reported too.
void TJetChecker::Claim(std::uint32_t page, const std::string& owner, bool shared)
{
    // A page beyond the end is reported and never recorded, so the free-map comparison in Run
    // never sees it.
    if (page >= file_->PageCount()) {
        Report(page, 0, owner + " uses this page, which lies beyond the end of the file");
        return;
    }
    // emplace leaves an existing owner in place and tells whether this claim is the first.
    const auto [it, added] = owners_.emplace(page, owner);
    if (added) {
        if (shared)
            sharedPages_.insert(page);
        return;
    }
    if (it->second == owner || (shared && sharedPages_.count(page)))
        return; // the same owner again, or map rows of several owners on one page
    Report(page, 0, "is used by both " + it->second + " and " + owner);
}

// The order matters. The file must open before its header can be read. CheckHeader sets the page
// layout that later page reads and page counts rely on. libmdb is opened only on a file whose
// header passed. A failure in any of these steps ends the run with just the problems found so far.
std::vector<TJetProblem> TJetChecker::Run()
{
    try {
        file_ = std::make_unique<TJetFile>(path_);
    } catch (const EDatabaseError& e) {
        Report(0, 0, e.Message());
        return problems_;
    }
    if (!CheckHeader())
        return problems_;
    try {
        libmdb_ = std::make_unique<TJetLibmdb>(path_);
    } catch (const EJetDamaged& e) {
        Report(0, 0, e.what());
        return problems_;
    }
    // Page 0 is claimed first, so any table or map that names it is reported as sharing it with
    // the header.
    Claim(0, "the database header");
    CheckGlobalMap();
    // Each table is checked on its own. Damage that stops one table is reported on its definition
    // page, and the loop goes on with the next table.
    for (const std::uint32_t table : CatalogTables()) {
        try {
            CheckTable(table);
        } catch (const EJetDamaged& e) {
            Report(table, 0, std::string("the table cannot be checked further: ") + e.what());
        }
    }
    // This comparison waits until every claim is in: from the global map, each table's definition
    // and data pages, its long values and its indexes.
    for (const auto& [page, owner] : owners_)
        if (freePages_.count(page))
            Report(page, 0, "is used by " + owner + " but the file's map marks it free");
    // Sorted by page and then offset; stable_sort keeps problems at the same position in the order
    // they were reported.
    std::stable_sort(problems_.begin(), problems_.end(), [](const TJetProblem& a, const TJetProblem& b) {
        return a.page != b.page ? a.page < b.page : a.offset < b.offset;
    });
    return problems_;
}

// Returns false, after reporting why, when the file cannot be checked at all. It tests the file
// kind, the header length, the header contents, whole pages, the catalog page and then encryption.
bool TJetChecker::CheckHeader()
{
    std::vector<std::uint8_t> page0(kJetHeaderBytes);
    // ReadStart may return fewer bytes than the header size. The kind is judged on those bytes
    // first, so a short file that is no Jet file is reported as such rather than as a truncated
    // header.
    const std::size_t got = file_->ReadStart(page0);
    const std::string_view first(reinterpret_cast<const char*>(page0.data()), got);
    if (JetHeaderKind(first) != TJetHeaderKind::Jet) {
        Report(0, 0, "the file is no Access 97-2003 database");
        return false;
    }
    if (got < kJetHeaderBytes) {
        Report(0, got, "the file ends inside the database header");
        return false;
    }
    TJetHeader header;
    try {
        header = ReadJetHeader(page0);
    } catch (const EJetDamaged& e) {
        Report(0, kJetHeaderVersion, e.what());
        return false;
    }
    const TJetLayout& layout = JetLayout(header.version);
    // The problem is placed where the partial page begins: with 4096-byte pages, a 10000-byte file
    // gives page 2, offset 1808.
    if (file_->Size() % layout.pageSize != 0) {
        Report(std::uint32_t(file_->Size() / layout.pageSize), file_->Size() % layout.pageSize,
               "the file is not a whole number of pages (it is truncated)");
        return false;
    }
    file_->SetLayout(layout);
    // The catalog's definition is on page 2, so the file needs at least three pages.
    if (file_->PageCount() <= kJetCatalogPage) {
        Report(0, 0, "the file ends before the table catalog");
        return false;
    }
    if (header.encrypted) {
        Report(0, kJetHeaderKey, "the database is encrypted; its pages cannot be checked");
        return false;
    }
    return true;
}

// Fills freePages_ from the map in row 0 of page 1. It then claims page 1 and every page holding
// the map's rows as shared, so table usage maps, which are also claimed shared, may sit on the
// same pages.
void TJetChecker::CheckGlobalMap()
{
    std::vector<std::uint32_t> mapPages;
    try {
        const std::vector<std::uint32_t> free = ReadJetUsageMap(*file_, 1, 1u << 8, &mapPages, true);
        freePages_.insert(free.begin(), free.end());
    } catch (const EJetDamaged& e) {
        Report(1, 0, std::string("the file's map of free pages: ") + e.what());
    }
    // Page 1 is claimed even when its map could not be read, so no table can use it unreported.
    Claim(1, "the file's map of free pages", true);
    for (const std::uint32_t page : mapPages)
        Claim(page, "the file's map of free pages", true);
}

// Returns the definition pages of the catalog's type-1 rows, ascending and without duplicates,
// always including page 2. It also fills systemTables_, which decides in CheckRows whether a wrong
// row count is a problem or a note.
std::vector<std::uint32_t> TJetChecker::CatalogTables()
{
    std::set<std::uint32_t> tables = {kJetCatalogPage};
    systemTables_.insert(kJetCatalogPage);
    try {
        const TJetTableDef catalog = ReadJetTable(*file_, *libmdb_, kJetCatalogPage);
        // An index equal to the column count means the column was not found. Only Id and Type are
        // required; without Name no further table is taken as a system table.
        std::size_t id = catalog.columns.size(), type = id, name = id;
        for (std::size_t i = 0; i < catalog.columns.size(); ++i) {
            if (catalog.columns[i].name == "Id")
                id = i;
            if (catalog.columns[i].name == "Type")
                type = i;
            if (catalog.columns[i].name == "Name")
                name = i;
        }
        if (id == catalog.columns.size() || type == catalog.columns.size()) {
            Report(kJetCatalogPage, 0, "the table catalog has no Id or no Type column");
            return {tables.begin(), tables.end()};
        }
        TJetTableReader reader(*file_, *libmdb_, catalog);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            const TValue t = reader.Value(type, fields[type]);
            const TValue i = reader.Value(id, fields[id]);
            if (t.Kind() == TValueKind::Integer && t.AsInteger() == 1 && i.Kind() == TValueKind::Integer) {
                // The table's page is the low 24 bits of its Id: an Id of 0x0A000012 gives page
                // 0x12, that is 18.
                const std::uint32_t page = std::uint32_t(i.AsInteger()) & 0x00FFFFFFu;
                // Page 0 is the header and cannot hold a table definition.
                if (page == 0 || page >= file_->PageCount())
                    Report(kJetCatalogPage, 0, "the catalog names a table on page " + std::to_string(page) +
                                                   ", outside the file");
                else
                    tables.insert(page);
                // System tables are named "MSys..." by the database itself.
                const TValue n = name < fields.size() ? reader.Value(name, fields[name]) : TValue();
                // The name test runs even for a page outside the file; such a page only lands in
                // systemTables_ and never in the returned list.
                if (n.Kind() == TValueKind::Text && n.AsBytes().substr(0, 4) == "MSys")
                    systemTables_.insert(page);
            }
        });
    } catch (const EJetDamaged& e) {
        Report(kJetCatalogPage, 0, std::string("the table catalog cannot be read: ") + e.what());
    }
    return {tables.begin(), tables.end()};
}

// First reads the definition alone; if that fails, nothing else about the table can be checked.
// The named read that follows can fail on its own, for example when libmdb disagrees on the
// columns. The unnamed definition is then kept, so the pages and rows are still checked.
void TJetChecker::CheckTable(std::uint32_t tdefPage)
{
    const std::string owner = "the table defined on page " + std::to_string(tdefPage);
    TJetTableDef table;
    try {
        table = ReadJetTableDef(*file_, tdefPage);
    } catch (const EJetDamaged& e) {
        Report(tdefPage, 0, e.what());
        return;
    }
    try {
        table = ReadJetTable(*file_, *libmdb_, tdefPage); // the same, with the column names
    } catch (const EJetDamaged& e) {
        Report(tdefPage, 0, e.what());
    }
    // Every page of the definition chain belongs to this table alone.
    for (const std::uint32_t page : table.defPages)
        Claim(page, owner);
    std::set<std::uint32_t> owned;
    std::vector<std::uint32_t> mapPages;
    try {
        // The free-space map must name a subset of the map of pages. If only the free-space map
        // fails to read, the pages already taken from the first map are kept.
        const std::vector<std::uint32_t> pages = ReadJetUsageMap(*file_, tdefPage, table.usageMap, &mapPages);
        owned.insert(pages.begin(), pages.end());
        for (const std::uint32_t page : ReadJetUsageMap(*file_, tdefPage, table.freeMap, &mapPages))
            if (!owned.count(page))
                Report(page, 0, "is on the free-space map of " + owner + " but not on its map of pages");
    } catch (const EJetDamaged& e) {
        Report(tdefPage, file_->Layout().tdefUsageMap, e.what());
    }
    // Pages holding map rows are claimed shared under one name, since map rows of several owners
    // may share a page.
    for (const std::uint32_t page : mapPages)
        Claim(page, "usage maps", true);
    for (const std::uint32_t page : owned)
        Claim(page, owner);
    // Rows come first because CheckIndex matches each index's leaf entries against the live rows
    // and NULL columns found here.
    const TLiveRows live = CheckRows(table, owned, owner);
    if (table.indexesDamaged)
        Report(tdefPage, 0, "the index definitions run past the end of the table definition");
    for (std::size_t i = 0; i < table.realIndexes.size(); ++i)
        CheckIndex(table, i, live);
}
