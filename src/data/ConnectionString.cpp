// Connection strings are "Key=Value" pairs separated by ';'. A value in
// double quotes may hold ';' (a doubled quote stands for one quote).

#include "ConnectionString.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Pair {
    QString key;
    QString value;
};

QList<Pair> Split(const QString& text)
{
    QList<Pair> pairs;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const int eq = int(text.indexOf(QLatin1Char('='), i));
        const int semi = int(text.indexOf(QLatin1Char(';'), i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without '=': skip it.
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        Pair pair;
        pair.key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        while (j < n && text[j].isSpace())
            ++j;
        if (j < n && text[j] == QLatin1Char('"')) {
            ++j;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        pair.value += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                pair.value += text[j++];
            }
            const int end = int(text.indexOf(QLatin1Char(';'), j));
            i = end < 0 ? n : end + 1;
        } else {
            const int end = int(text.indexOf(QLatin1Char(';'), j));
            pair.value = text.mid(j, (end < 0 ? n : end) - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        pairs.append(pair);
    }
    return pairs;
}

} // namespace

QString ConnectionStringValue(const QString& connectionString, const QString& key)
{
    QString value;
    for (const Pair& pair : Split(connectionString)) {
        if (pair.key.compare(key, Qt::CaseInsensitive) == 0)
            value = pair.value;  // the last one wins
    }
    return value;
}

QString ResolveDataSource(const QString& dataSource, const QString& baseDir)
{
    QString path = dataSource;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(baseDir).filePath(path));
}

QString FindFileIgnoringCase(const QString& path, QStringList& candidates)
{
    candidates.clear();
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return path;
    const QDir folder = info.dir();
    const QString name = info.fileName();
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            candidates.append(entry);
    }
    return candidates.size() == 1 ? folder.filePath(candidates.front()) : path;
}
