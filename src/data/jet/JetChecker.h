#pragma once
// TJetChecker: the state of one run of the consistency checker (JetCheck.h),
// shared by its three parts: pages and maps (JetCheck.cpp), data pages, rows
// and long values (JetCheckRows.cpp), index trees (JetCheckIndex.cpp).

#include "JetCheck.h"
#include "JetLibmdb.h"
#include "JetTableDef.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TJetChecker
{
public:
    explicit TJetChecker(const std::string& path) : path_(path) {}
    std::vector<TJetProblem> Run();
    // What the run noted that is no damage (JetCheck.h).
    const std::vector<TJetProblem>& Notes() const { return notes_; }

    // A live row's place: its home slot (where an index points).
    struct TRowPlace {
        std::uint32_t page = 0;
        std::uint8_t slot = 0;
        auto operator<=>(const TRowPlace&) const = default;
    };
    // What the row checks learn for the index checks: every live row's
    // place and, per column number, whether the row holds NULL there.
    struct TLiveRows {
        std::map<TRowPlace, std::vector<bool>> nulls; // by place: null flag per table column
    };

private:
    void Report(std::uint32_t page, std::size_t offset, std::string what);
    void Note(std::uint32_t page, std::size_t offset, std::string what);
    // Records that `owner` uses `page` (`shared`: other owners may too, as
    // with the pages that hold maps). Reports a page used by two owners.
    void Claim(std::uint32_t page, const std::string& owner, bool shared = false);

    bool CheckHeader();
    void CheckGlobalMap();
    std::vector<std::uint32_t> CatalogTables();
    void CheckTable(std::uint32_t tdefPage);

    // JetCheckRows.cpp
    TLiveRows CheckRows(const TJetTableDef& table, const std::set<std::uint32_t>& owned, const std::string& owner);
    void CheckDataPage(const TJetTableDef& table, std::uint32_t page, TJetBytes bytes,
                       const std::set<std::uint32_t>& owned, std::map<TRowPlace, int>& movedTargets,
                       std::vector<std::pair<TRowPlace, std::vector<std::uint8_t>>>& liveRows);
    void CheckLongValue(const TJetTableDef& table, TRowPlace place, TJetBytes field, const std::string& owner);

    // JetCheckIndex.cpp
    void CheckIndex(const TJetTableDef& table, std::size_t number, const TLiveRows& rows);

    std::string path_;
    std::unique_ptr<class TJetFile> file_;
    std::unique_ptr<TJetLibmdb> libmdb_;
    std::vector<TJetProblem> problems_;
    std::vector<TJetProblem> notes_;
    std::set<std::uint32_t> systemTables_;        // definition pages of the catalog's system tables
    std::map<std::uint32_t, std::string> owners_; // page -> who uses it
    std::set<std::uint32_t> sharedPages_;
    std::set<std::uint32_t> freePages_;           // the file's map of free pages
    std::set<TRowPlace> longValueRows_;           // pieces of long values seen so far
};
