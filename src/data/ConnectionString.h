#pragma once
// Connection strings: "Key=Value;Key=Value". Keys compare without regard to
// letter case and surrounding blanks; a value may be enclosed in double
// quotes to hold a ';'.

#include <QString>
#include <QStringList>

// The value of `key`, or an empty text.
QString ConnectionStringValue(const QString& connectionString, const QString& key);

// Resolves a "Data Source" path against `baseDir`: '\' and '/' both separate
// path parts; an absolute path stays as it is.
QString ResolveDataSource(const QString& dataSource, const QString& baseDir);

// The file to open for `path`. When `path` names nothing, a file in the same
// folder whose name equals the last part of `path` without regard to letter
// case stands in for it (a "CARS.MDB" copied from a system whose file names
// ignore letter case), if it is the only one; `path` itself otherwise.
// `candidates` receives the names (not paths) of every such file, so that a
// caller can name them when there are several.
QString FindFileIgnoringCase(const QString& path, QStringList& candidates);
