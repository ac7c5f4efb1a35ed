#pragma once
// What the table benchmarks share: timing, and the "Wide" table of ten mixed
// columns in a SQLite file, with its bare-scan floor.

#include "ADOTable.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Seconds `f` takes, by the steady clock.
double Seconds(const std::function<void()>& f);
// The middle value of `v` (REQUIRES: not empty).
double Median(std::vector<double> v);
// Steps every row of `table` and reads every column as text: the floor of an open.
void BareScan(const std::string& path, const std::string& table = "Wide");
// The table "Wide" of `path`, opened; `firstRows` > 0 reads only that many
// records before returning (the rest is read later).
std::unique_ptr<TADOTable> OpenWide(const std::string& path, std::size_t firstRows = 0);
// Sets the file's journal mode ("delete" or "wal").
void SetJournalMode(const std::string& path, const char* mode);
