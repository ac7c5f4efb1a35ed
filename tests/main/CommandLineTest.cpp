// The program's command line: the parse of every kind of argument list, and
// the real program answering --help, --version and usage errors without a
// display.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cctype>
#include <string>
#include <vector>

namespace {

// One argument list together with the action, file and message part the parse must give.
struct TParseCase {
    const char* name;
    std::vector<std::string> args;
    TCommandAction action;
    std::string file;   // Run
    std::string error;  // UsageError: a part of the message
};

// After -- every argument is a file. The first option decides the outcome, so --help before
// --bogus gives Help while --bogus before --help is a usage error. Help and Version leave file
// empty even when a file was given. A second file is an error even across --, and file text is
// kept exactly as given.
const TParseCase kParseCases[] = {
    {"nothing", {}, TCommandAction::Run, "", ""},
    {"a file", {"other/cars.mdb"}, TCommandAction::Run, "other/cars.mdb", ""},
    {"connection-string characters", {"a;Data Source=b\\c.mdb"}, TCommandAction::Run, "a;Data Source=b\\c.mdb", ""},
    {"a server address", {"postgresql://ann@db1:5433/cars?sslmode=require"}, TCommandAction::Run,
     "postgresql://ann@db1:5433/cars?sslmode=require", ""},
    {"a lone dash is a file", {"-"}, TCommandAction::Run, "-", ""},
    {"after --, a dash name is a file", {"--", "-x.mdb"}, TCommandAction::Run, "-x.mdb", ""},
    {"after --, --help is a file", {"--", "--help"}, TCommandAction::Run, "--help", ""},
    {"file before --", {"a.mdb", "--"}, TCommandAction::Run, "a.mdb", ""},
    {"help", {"--help"}, TCommandAction::Help, "", ""},
    {"short help", {"-h"}, TCommandAction::Help, "", ""},
    {"version after a file", {"a.mdb", "--version"}, TCommandAction::Version, "", ""},
    {"help before an unknown option", {"--help", "--bogus"}, TCommandAction::Help, "", ""},
    {"unknown long option", {"--bogus"}, TCommandAction::UsageError, "", "unknown option '--bogus'"},
    {"unknown short option", {"-x"}, TCommandAction::UsageError, "", "unknown option '-x'"},
    {"option with a value", {"--help=all"}, TCommandAction::UsageError, "", "unknown option '--help=all'"},
    {"unknown option before help", {"--bogus", "--help"}, TCommandAction::UsageError, "", "'--bogus'"},
    {"second file", {"a.mdb", "b.mdb"}, TCommandAction::UsageError, "", "'a.mdb' and 'b.mdb'"},
    {"second file after --", {"a.mdb", "--", "b.mdb"}, TCommandAction::UsageError, "", "'a.mdb' and 'b.mdb'"},
    {"empty name", {""}, TCommandAction::UsageError, "", "empty"},
};

// Test names and failure messages show a case by its name.
void PrintTo(const TParseCase& c, std::ostream* out) { *out << c.name; }

// An empty fixture that exists only to carry the parameter.
class CommandLineParse : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(CommandLineParse, Reads)
{
    const TParseCase& c = GetParam();
    const TCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(int(line.action), int(c.action));
    EXPECT_EQ(line.file, c.file);
    // The error is matched only as a part of the message, and only for usage errors; every other
    // action must leave it empty.
    if (c.action == TCommandAction::UsageError)
        EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    else
        EXPECT_EQ(line.error, "");
}

// Test names may contain only letters, digits and underscores, so every other character of a case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The real program, started where no display is: with the X11 platform
// and no DISPLAY, creating the QApplication would abort it.
struct TRun {
    // These defaults, -1 and false, remain when the program does not finish in time.
    int exitCode = -1;
    bool crashed = false;
    std::string out;
    std::string err;
};

// Starts the built program with both display variables removed and the xcb platform forced, so any
// path that creates the QApplication aborts instead of answering. It waits up to 60 seconds.
TRun RunProgram(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(CARS_EDITOR_PATH), args);
    TRun run;
    // On a timeout the process is killed and the default run is returned, and its exit code of -1
    // then fails the exit-code check.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // An abnormal exit marks a crash, which stops the test before any output is compared.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

struct TProgramCase {
    const char* name;
    QStringList args;
    int exitCode;
    std::string outStart;  // standard output starts with it ("" : is empty)
    std::string errPart;   // standard error holds it ("": is empty)
};

// Help and version exit with 0 and write to standard output only; usage errors exit with 2 and
// write to standard error only. The expected version text comes from CARS_EDITOR_VERSION.
const TProgramCase kProgramCases[] = {
    {"help", {"--help"}, 0, "Usage: cars-editor [--help] [--version] [--] [FILE]\n", ""},
    {"version", {"--version"}, 0, "cars-editor " CARS_EDITOR_VERSION "\n", ""},
    {"unknown_option", {"--bogus"}, 2, "", "cars-editor: unknown option '--bogus'\nUsage: cars-editor"},
    {"two_files", {"a.mdb", "b.mdb"}, 2, "", "Usage: cars-editor [--help] [--version] [--] [FILE]\n"},
};

void PrintTo(const TProgramCase& c, std::ostream* out) { *out << c.name; }

class CommandLineProgram : public ::testing::TestWithParam<TProgramCase>
{
};

TEST_P(CommandLineProgram, AnswersWithoutADisplay)
{
    const TProgramCase& c = GetParam();
    const TRun run = RunProgram(c.args);
    ASSERT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.outStart.empty())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << run.out;
    if (c.errPart.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
}

// These case names are already valid test names, so they are used unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineProgram, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
