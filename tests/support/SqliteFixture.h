#pragma once
// Test helpers: build small SQLite files and read them back through a
// connection of their own, independent of the code under test.

#include <string>
#include <vector>

namespace fixture {

// Creates (or replaces) the file and runs the statements in it.
// Aborts the test program with a message when a statement fails.
void MakeDatabase(const std::string& path, const std::vector<std::string>& statements);

// Runs one statement through a separate connection.
void Execute(const std::string& path, const std::string& sql);

// Runs a query through a separate connection and returns every row as
// texts (NULL as "<null>"), cells of a row joined by '|'.
std::vector<std::string> Query(const std::string& path, const std::string& sql);

// The single value of a query, or "<none>" when it returns no row.
std::string QueryValue(const std::string& path, const std::string& sql);

// A table "Cars" with the fields of the sample and a few rows:
//   ID INTEGER PRIMARY KEY, Brand VARCHAR(20), Country VARCHAR(30) NOT NULL,
//   Price CURRENCY, Type VARCHAR(1), HP INTEGER, Notes MEMO
// rows: (1,'Audi','Germany',30000,'Y',150,'fast'), (2,'Fiat','Italy',12000.5,'N',70,NULL),
//       (3,'Ford','USA',NULL,'y',NULL,'')
void MakeCars(const std::string& path);

} // namespace fixture
