// Committing a page set with its checks (see JetPageCommit.h).

#include "JetPageCommit.h"

#include "Exception.h"
#include "JetCheck.h"

#include <algorithm>

// Runs the checker on `path` and keeps only each finding's text, so findings on the copy can be
// compared as plain strings with a list taken earlier.
std::vector<std::string> JetProblemTexts(const std::string& path)
{
    std::vector<std::string> texts;
    for (const TJetProblem& p : CheckJetFile(path))
        texts.push_back(p.Text());
    return texts;
}

void CommitJetPageSet(const std::string& path, const TJetWriteLock& lock, const TJetPageSet& pages,
                      const std::optional<std::vector<std::string>>& problemsBefore,
                      const std::function<void(const TJetFile& copy)>& verify,
                      std::optional<TFileIdentity>& renamed)
{
    const TJetLayout& layout = pages.Layout();
    const std::vector<TJetPageImage> images = pages.Images();
    // The lambda is handed to CommitJetPages and runs on the copy: it reopens it with the source's
    // layout, compares each planned image byte for byte with what reads back, then runs `verify`;
    // only EJetDamaged is rewrapped, so an EDatabaseError from the comparison or from `verify`
    // passes through as thrown.
    const auto check = [&](const std::string& copyPath) {
        try {
            TJetFile copy(copyPath);
            copy.SetLayout(layout);
            std::vector<std::uint8_t> page;
            for (const TJetPageImage& written : images) {
                copy.ReadPage(written.page, page);
                if (page != written.bytes)
                    throw EDatabaseError(FormatMessage("A changed page of '%s' read back differently. The file is "
                                                       "unchanged.", {path}));
            }
            verify(copy);
        } catch (const EJetDamaged& e) {
            throw EDatabaseError(FormatMessage("The changed pages of '%s' do not read back: %s. The file is "
                                               "unchanged.", {path, e.what()}));
        }
        // Only a finding missing from `problemsBefore` refuses the commit, matched by exact text,
        // so a file that was already damaged can still be written as long as the write adds
        // nothing new.
        if (problemsBefore)
            for (const std::string& p : JetProblemTexts(copyPath))
                if (std::find(problemsBefore->begin(), problemsBefore->end(), p) == problemsBefore->end())
                    throw EDatabaseError(FormatMessage("The changed copy of '%s' fails the consistency check (%s). "
                                                       "The file is unchanged.", {path, p}));
    };
    // After a throw, an inode other than 0 is taken to mean CommitJetPages had filled `identity`
    // (the new file took the file's place), so `renamed` is reported before the exception goes on.
    TFileIdentity identity;
    try {
        CommitJetPages(path, lock, layout.pageSize, images, check, &identity);
    } catch (...) {
        if (identity.inode != 0)
            renamed = identity;
        throw;
    }
    // On success `renamed` is always set.
    renamed = identity;
}
