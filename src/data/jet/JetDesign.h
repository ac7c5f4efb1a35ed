#pragma once
// Whether two definitions of a table describe the same design: a file that
// another program (or another window) wrote and renamed over ours is read
// on only when its table is laid out exactly as the one we read.

#include "JetTableDef.h"

// True when `a` and `b` have the same columns (type, physical number, slot,
// offset, length, flags, and the same names where both carry names) and
// the same indexes over the same columns with the same flags.
bool SameJetDesign(const TJetTableDef& a, const TJetTableDef& b);
