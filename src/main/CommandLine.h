#pragma once
// The program's command line: "cars-editor [OPTION]... [FILE]". FILE is the
// database file to open instead of "./cars.mdb", a path taken exactly as
// the shell passes it (never read as a connection string); a server address
// ("postgresql://...", "postgres://...") goes through the same way and opens
// the server's table. "--" ends the
// options, so that a FILE may start with '-'. Parsing needs no display: the
// program reads its command line before it creates the QApplication, so
// --help and --version work where no window can open.

#include <string>
#include <vector>

enum class TCommandAction { Run, Help, Version, UsageError };

struct TCommandLine {
    TCommandAction action = TCommandAction::Run;
    std::string file;   // Run: the FILE argument as given; empty when there is none
    std::string error;  // UsageError: what is wrong, for standard error
};

// Reads the arguments after the program name, left to right; the first
// --help, --version or error decides.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The texts the program prints: the usage line (ends with a newline), the
// full help and the version, for standard output.
std::string UsageLine();
std::string HelpText();
std::string VersionText();
