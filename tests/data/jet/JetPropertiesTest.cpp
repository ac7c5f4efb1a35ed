// The properties blob of every table of every fixture (system tables
// included), read by ReadJetPropertiesBlob and ParseJetProperties, against
// what mdb-prop of mdbtools prints for the same table, value for value; and
// the field rules the engine takes from them.

#include "JetFixtures.h"
#include "JetProperties.h"
#include "JetPropertiesFixture.h"
#include "JetStorage.h"

#include <QProcess>

#include <algorithm>
#include <map>

namespace {

using jetfixture::Path;

// mdb-prop's lines "group<TAB>name: value", sorted (it prints a group's
// properties in no fixed order).
std::vector<std::string> PropLines(const std::string& path, const std::string& table)
{
    QProcess process;
    process.start(QStringLiteral("mdb-prop"), {QString::fromStdString(path), QString::fromStdString(table)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {"<mdb-prop failed>"};
    std::vector<std::string> lines;
    std::string group;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const std::string text = line.toStdString();
        if (text.rfind("name: ", 0) == 0)
            group = text.substr(6);
        else if (text.rfind("\t", 0) == 0)
            lines.push_back(group + "\t" + text.substr(1));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The same lines from our parser.
std::vector<std::string> OurLines(const std::vector<TJetPropertyGroup>& groups)
{
    std::vector<std::string> lines;
    for (const TJetPropertyGroup& g : groups)
        for (const TJetProperty& p : g.properties)
            lines.push_back((g.name.empty() ? std::string("(none)") : g.name) + "\t" + p.name + ": " +
                            jetfixture::PropertyText(p));
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

TEST(JetProperties, EveryTableOfEveryFixtureReadsAsMdbPropReadsIt)
{
    std::size_t tables = 0, properties = 0;
    for (const std::string& fixture : jetfixture::Files()) {
        SCOPED_TRACE(fixture);
        const std::string path = Path(fixture);
        for (const auto& [name, page] : jetfixture::NamedTables(path)) {
            SCOPED_TRACE(name);
            const std::vector<TJetPropertyGroup> groups = jetfixture::ReadGroups(path, page);
            // For a table without properties (the system tables, a hidden
            // one) mdb-prop prints the database's own.
            if (groups.empty())
                continue;
            const std::vector<std::string> ours = OurLines(groups);
            EXPECT_EQ(ours, PropLines(path, name));
            ++tables;
            properties += ours.size();
        }
    }
    EXPECT_GE(tables, 20u);
    EXPECT_GE(properties, 300u);
}
