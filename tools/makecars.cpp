// makecars [--variant standard|numeric|empty] <path>
// Writes the sample "Cars" database to <path>, replacing the file and
// creating its folder when needed. Exit status 0 on success, 1 when the file
// cannot be written, 2 for a wrong command line.

#include "SampleData.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {
int Usage()
{
    std::fputs("usage: makecars [--variant standard|numeric|empty] <path>\n", stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    TCarsVariant variant = TCarsVariant::Standard;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--variant") {
            if (++i >= argc || !ParseCarsVariant(argv[i], variant))
                return Usage();
        } else if (arg.rfind("--variant=", 0) == 0) {
            if (!ParseCarsVariant(arg.substr(10), variant))
                return Usage();
        } else if (path.empty() && !arg.empty() && arg[0] != '-') {
            path = arg;
        } else {
            return Usage();
        }
    }
    if (path.empty())
        return Usage();
    try {
        WriteCarsSample(path, variant);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "makecars: %s\n", error.what());
        return 1;
    }
    return 0;
}
