#pragma once
// Whether two definitions of a table describe the same design: a file that
// another program (or another window) wrote and renamed over ours is read
// on only when its table is laid out exactly as the one we read.

#include "JetTableDef.h"

#include <string>

// True when `a` and `b` have the same columns (type, physical number, slot,
// offset, length, flags, and the same names where both carry names) and
// the same indexes over the same columns with the same flags.
bool SameJetDesign(const TJetTableDef& a, const TJetTableDef& b);

// The definition of the table `opened` (as read when it was opened, with
// names) read again from `file` for a write, with the opened names. Throws
// EDatabaseError when another program changed the table's design meanwhile;
// `notDone` ends that text ("The change was not written").
TJetTableDef RereadJetTableDef(const TJetFile& file, const TJetTableDef& opened, const std::string& path,
                               const char* notDone);
