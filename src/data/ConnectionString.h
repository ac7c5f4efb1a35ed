#pragma once
// Connection strings: "Key=Value;Key=Value". Keys compare without regard to
// letter case and surrounding blanks; a value may be enclosed in double
// quotes to hold a ';'.

#include <QString>

// The value of `key`, or an empty text.
QString ConnectionStringValue(const QString& connectionString, const QString& key);

// Resolves a "Data Source" path against `baseDir`: '\' and '/' both separate
// path parts; an absolute path stays as it is.
QString ResolveDataSource(const QString& dataSource, const QString& baseDir);
