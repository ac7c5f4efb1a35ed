#pragma once
// TJetLibmdb: the parts of libmdb this engine uses. libmdb opens the file
// (read-only), reads table definitions for the column names, and converts
// Jet 3 text from the file's code page. Everything it is handed has been
// checked first (JetTableDef.cpp), because libmdb trusts the file.

#include "JetFormat.h"

#include <memory>
#include <string>
#include <vector>

class TJetLibmdb
{
public:
    // Opens the file through libmdb with MDB_NOFLAGS, i.e. read-only.
    // REQUIRES: the header and the file size were checked. Throws EJetDamaged
    // when libmdb refuses the file.
    explicit TJetLibmdb(const std::string& path);
    ~TJetLibmdb();
    TJetLibmdb(const TJetLibmdb&) = delete;
    TJetLibmdb& operator=(const TJetLibmdb&) = delete;

    struct TColumnName {
        std::string name;        // UTF-8
        int type = 0;
        int number = 0;          // physical column number
        bool longAuto = false;   // libmdb's own reading of the AutoNumber flags
        bool uuidAuto = false;   // (0x04 and 0x40), whatever the column's type
    };

    // The columns of the table whose definition starts at `tdefPage`, as
    // libmdb reads them. REQUIRES: ReadJetTableDef() accepted that page.
    // Throws EJetDamaged when libmdb cannot read it.
    std::vector<TColumnName> ReadColumns(std::uint32_t tdefPage);

    // Jet 3 text (code page of the file, or MDB_JET3_CHARSET) as UTF-8.
    std::string Jet3Text(TJetBytes bytes);

private:
    struct THandle;
    std::unique_ptr<THandle> handle_;
};
