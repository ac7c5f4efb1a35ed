/*
 * Turns the argument list into one action for main: run with an optional file, print help, print
 * the version, or report a usage error. Arguments are read left to right, and help, version or the
 * first error returns at once, so later arguments are ignored. The other functions build the texts
 * main prints.
 */
#include "CommandLine.h"

#include <utility>

namespace {

constexpr const char* kProgram = "cars-editor";

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine line;
    // Cleared by "--"; after that every argument, even "--help", is taken as the file.
    bool options = true;
    bool haveFile = false;
    // Clears the file so that an error result never carries a name accepted earlier.
    const auto usageError = [&line](std::string error) {
        line.action = TCommandAction::UsageError;
        line.error = std::move(error);
        line.file.clear();
        return line;
    };
    for (const std::string& arg : args) {
        // A lone "-" is a file name, as are arguments after "--".
        if (options && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                options = false;
                continue;
            }
            if (arg == "--help" || arg == "-h") {
                line.action = TCommandAction::Help;
                line.file.clear();
                return line;
            }
            if (arg == "--version") {
                line.action = TCommandAction::Version;
                line.file.clear();
                return line;
            }
            // Any other argument starting with "-", such as "-v", is rejected rather than taken as
            // a file.
            return usageError("unknown option '" + arg + "'");
        }
        if (arg.empty())
            return usageError("the file name is empty");
        // "a b" gives "only one FILE can be opened; 'a' and 'b' were given".
        if (haveFile)
            return usageError("only one FILE can be opened; '" + line.file + "' and '" + arg + "' were given");
        line.file = arg;
        haveFile = true;
    }
    // With no arguments the result is Run with an empty file.
    return line;
}

std::string UsageLine()
{
    return std::string("Usage: ") + kProgram + " [--help] [--version] [--] [FILE]\n";
}

std::string HelpText()
{
    return UsageLine() +
           "Edit the table \"Cars\" of a database file in a window: a SQLite 3 database\n"
           "or an Access 97-2003 file, or of a database on a PostgreSQL server.\n"
           "\n"
           "  FILE         the database file to open; without it, cars.mdb in the\n"
           "               current directory. A server address opens the server's\n"
           "               table instead: postgresql://[user@]host[:port]/dbname\n"
           "               (also postgres://, with ?sslmode=... and other parameters);\n"
           "               passwords come from ~/.pgpass, never from the address\n"
           "  --           end of options: an argument after it is FILE even when it\n"
           "               starts with '-'\n"
           "  -h, --help   print this help and exit\n"
           "  --version    print the version and exit\n"
           "\n"
           "Every change posted in the window is written to the file (or the server)\n"
           "at once.\n";
}

std::string VersionText()
{
    // CARS_EDITOR_VERSION must expand to a string literal, since it is joined to " " at compile
    // time.
    return std::string(kProgram) + " " CARS_EDITOR_VERSION "\n";
}
