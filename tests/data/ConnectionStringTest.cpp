/*
 * Tests two connection-string helpers: one looks up a key's value, the other resolves a Data
 * Source path against a folder.
 */
#include "ConnectionString.h"

#include <gtest/gtest.h>

TEST(ConnectionString, ReadsKeysWithoutRegardToCaseOrBlanks)
{
    const QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; data source = .\\cars.mdb ;Persist Security Info=False");
    // Keys match regardless of case and surrounding blanks, and the value is trimmed; a key that
    // is missing gives an empty string.
    EXPECT_EQ(ConnectionStringValue(s, QStringLiteral("Data Source")), QStringLiteral(".\\cars.mdb"));
    EXPECT_EQ(ConnectionStringValue(s, QStringLiteral("PROVIDER")), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    EXPECT_EQ(ConnectionStringValue(s, QStringLiteral("Password")), QString());
    // A quoted value may contain the ';' separator, and the quotes are removed.
    EXPECT_EQ(ConnectionStringValue(QStringLiteral("Data Source=\"a;b.mdb\";X=1"), QStringLiteral("data source")),
              QStringLiteral("a;b.mdb"));
    // A segment without '=' is skipped.
    EXPECT_EQ(ConnectionStringValue(QStringLiteral("junk;Data Source=x.mdb"), QStringLiteral("Data Source")),
              QStringLiteral("x.mdb"));
}

TEST(ConnectionString, ResolvesDataSourceAgainstTheFolder)
{
    struct Case { const char* source; const char* expected; };
    // Backslashes count as separators, a leading '.' segment is dropped, '..' climbs up from the
    // folder, and an absolute path is kept as it is.
    const Case cases[] = {
        {".\\cars.mdb", "/work/here/cars.mdb"},
        {"./cars.mdb", "/work/here/cars.mdb"},
        {"cars.mdb", "/work/here/cars.mdb"},
        {"..\\db\\cars.mdb", "/work/db/cars.mdb"},
        {"/abs/cars.mdb", "/abs/cars.mdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDataSource(QString::fromLatin1(c.source), QStringLiteral("/work/here")).toStdString(), c.expected)
            << c.source;
}
