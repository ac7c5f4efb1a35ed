// libmdb behind a small C++ face (see JetLibmdb.h). glib must be included
// before mdbtools.h: the header opens an extern "C" block around its own
// include of glib, which C++ templates in glib cannot live in.

#include "JetLibmdb.h"

#include <glib.h>
#include <mdbtools.h>

#include <cstring>

struct TJetLibmdb::THandle {
    MdbHandle* mdb = nullptr;
};

TJetLibmdb::TJetLibmdb(const std::string& path) : handle_(std::make_unique<THandle>())
{
    handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!handle_->mdb)
        throw EJetDamaged("the database header cannot be read");
}

TJetLibmdb::~TJetLibmdb()
{
    if (handle_->mdb)
        mdb_close(handle_->mdb);
}

std::vector<TJetLibmdb::TColumnName> TJetLibmdb::ReadColumns(std::uint32_t tdefPage)
{
    // A catalog entry of our own: the table is found by its page, so libmdb
    // need not read the catalog (and the property blobs in it).
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = handle_->mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = tdefPage;
    MdbTableDef* table = mdb_read_table(&entry);
    if (!table)
        throw EJetDamaged("the table definition on page " + std::to_string(tdefPage) + " cannot be read");
    std::vector<TColumnName> columns;
    if (mdb_read_columns(table)) {
        for (unsigned i = 0; i < table->num_cols && i < table->columns->len; ++i) {
            const auto* c = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
            columns.push_back({std::string(c->name, strnlen(c->name, sizeof c->name)), c->col_type, c->col_num,
                               c->is_long_auto != 0, c->is_uuid_auto != 0});
        }
    }
    mdb_free_tabledef(table);
    return columns;
}

std::string TJetLibmdb::Jet3Text(TJetBytes bytes)
{
    if (bytes.empty())
        return {};
    // One code-page byte becomes at most four UTF-8 bytes.
    std::string out(bytes.size() * 4 + 1, '\0');
    const int n = mdb_unicode2ascii(handle_->mdb, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                    out.data(), out.size());
    out.resize(n > 0 ? std::min(std::size_t(n), out.size() - 1) : 0);
    return out;
}
