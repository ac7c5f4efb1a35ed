#pragma once
// Memo and OLE values ("long values"), read whole.

#include "JetFile.h"

#include <string>

// Reads the long value whose 12-byte header (plus any inline data) is
// `field`, following its pages through `cache`. Returns its bytes. An empty
// field is the empty value. Throws EJetDamaged when the header is short or
// of unknown kind, a pointer leads outside the file or to no row, the chain
// ends early or loops, or the length exceeds the file.
std::string ReadJetLongValue(TJetBytes field, TJetPageCache& cache, const TJetFile& file);
