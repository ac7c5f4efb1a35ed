#pragma once
// Writing memo and OLE values ("long values") for one update: small values
// stay in the row; longer ones go onto long-value pages, a page of their
// own or one shared with the row's other long values, chained over several
// pages when longer than a page. The rows of the value a write replaces are
// freed, and a long-value page left without rows goes back to the file's
// map of free pages. The layout of the header in the row and of the chain
// is described in JetLongValue.cpp.

#include "JetPageSet.h"
#include "JetRow.h"
#include "JetWrite.h"

#include <cstdint>
#include <vector>

// The longest memo or OLE value the row's header can describe (30 bits).
inline constexpr std::size_t kJetLongValueMax = 0x3FFFFFFF;

class TJetLongValueWriter
{
public:
    // REQUIRES: `pages` outlives the writer.
    explicit TJetLongValueWriter(TJetPageSet& pages);

    // Lets new values share the long-value pages the value whose row field
    // is `field` uses (values of one table may share a page).
    void Share(TJetBytes field);
    // Frees the rows of the value whose row field is `field` (a value held
    // in the row has none). Throws EJetDamaged when its rows are not where
    // the field says.
    void Free(TJetBytes field);
    // The row field for the value `data`: held in the row up to
    // kJetInlineMemoMax bytes, else a header naming rows written here.
    // Throws EJetDamaged when a page to share is damaged, EDatabaseError
    // when the file would grow beyond what an Access file may hold.
    // REQUIRES: data.size() <= kJetLongValueMax.
    std::vector<std::uint8_t> Store(TJetBytes data);
    // Gives the long-value pages left without rows back to the file. Call
    // once, after the last Store.
    void Finish();

private:
    // Puts `row` on a page shared so far that has room, else on a new page;
    // returns the pointer (page << 8 | row).
    std::uint32_t Place(TJetBytes row);
    void DeleteRow(std::uint32_t pointer);

    TJetPageSet& pages_;
    const TJetLayout& layout_;
    std::vector<std::uint32_t> shared_;   // long-value pages new rows may go on, in the order found
    std::vector<std::uint32_t> emptied_;  // pages that lost rows
};

// The stored value of memo or OLE column `column` whose row held `old`
// (its field) and now gets `value`: the value encoded (EncodeJetLongData;
// EDatabaseError for a value the column cannot hold or one longer than
// kJetLongValueMax), the old value's rows freed, the new one stored through
// `writer`.
TJetStoredValue StoreJetLongValue(TJetLongValueWriter& writer, const TJetColumn& column, const TJetField& old,
                                  const TValue& value, TJetVersion version, std::uint16_t codePage);
