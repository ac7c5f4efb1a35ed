#pragma once
// Committing the pages of a TJetPageSet (JetCommit.h) with the checks every
// insert and delete makes on the copy before the rename.

#include "FileIdentity.h"
#include "JetCommit.h"
#include "JetPageSet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Files up to this size get the whole consistency checker on the copy;
// its cost grows with the tables' data, so larger files get the page
// checks alone.
inline constexpr std::uint64_t kJetFullCheckBytes = 64u << 20;

// The checker's findings on `path`, as texts.
std::vector<std::string> JetProblemTexts(const std::string& path);

// Commits every page of `pages`. On the copy: each page must read back as
// planned, `verify` (given the copy opened with the file's layout) must not
// throw, and, when `problemsBefore` is given, the checker must find nothing
// it did not find before. Sets `renamed` once the new file has taken the
// file's place (also when only the folder's flush failed). Throws
// EDatabaseError, the file then unchanged unless `renamed` is set.
void CommitJetPageSet(const std::string& path, const TJetWriteLock& lock, const TJetPageSet& pages,
                      const std::optional<std::vector<std::string>>& problemsBefore,
                      const std::function<void(const TJetFile& copy)>& verify,
                      std::optional<TFileIdentity>& renamed);
