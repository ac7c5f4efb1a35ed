// jetcheck: checks Access 97-2003 files for broken invariants and prints
// each problem with its page and offset.
//
// Usage: jetcheck file.mdb...
// Notes that are no damage (a stale row count in a system table) are
// printed as "note:" lines and leave a file sound.
// Exit status: 0 when every file is sound, 1 when a problem was found, 2 on
// a usage error.

#include "JetCheck.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: jetcheck file.mdb...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<TJetProblem> notes;
        const std::vector<TJetProblem> problems = CheckJetFile(argv[i], &notes);
        for (const TJetProblem& p : notes)
            std::printf("%s: note: %s\n", argv[i], p.Text().c_str());
        for (const TJetProblem& p : problems)
            std::printf("%s: %s\n", argv[i], p.Text().c_str());
        if (problems.empty())
            std::printf("%s: sound\n", argv[i]);
        else
            status = 1;
    }
    return status;
}
