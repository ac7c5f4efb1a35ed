// The design comparison of JetDesign.h. Row counts, the AutoNumber counter
// and the page lists are left out: other writers change them with every
// record they add or delete, and none of them changes how a row is read.

#include "JetDesign.h"

#include "Exception.h"
#include "JetCatalog.h"

bool SameJetDesign(const TJetTableDef& a, const TJetTableDef& b)
{
    if (a.columns.size() != b.columns.size() || a.varColumnCount != b.varColumnCount ||
        a.realIndexes.size() != b.realIndexes.size() || a.indexesDamaged != b.indexesDamaged)
        return false;
    for (std::size_t i = 0; i < a.columns.size(); ++i) {
        const TJetColumn &x = a.columns[i], &y = b.columns[i];
        if (x.type != y.type || x.number != y.number || x.varIndex != y.varIndex || x.fixedOffset != y.fixedOffset ||
            x.length != y.length || x.flags != y.flags || x.precision != y.precision || x.scale != y.scale)
            return false;
        if (!x.name.empty() && !y.name.empty() && !SameJetName(x.name, y.name))
            return false;
    }
    for (std::size_t i = 0; i < a.realIndexes.size(); ++i)
        if (a.realIndexes[i].columns != b.realIndexes[i].columns || a.realIndexes[i].flags != b.realIndexes[i].flags)
            return false;
    return true;
}

TJetTableDef RereadJetTableDef(const TJetFile& file, const TJetTableDef& opened, const std::string& path,
                               const char* notDone)
{
    TJetTableDef def = ReadJetTableDef(file, opened.page);
    if (!SameJetDesign(def, opened))
        throw EDatabaseError(FormatMessage("The design of the table in '%s' was changed by another program. "
                                           "%s; open the file again.", {path, notDone}));
    for (std::size_t c = 0; c < def.columns.size(); ++c)
        def.columns[c].name = opened.columns[c].name;
    return def;
}
