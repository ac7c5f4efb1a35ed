// The program's entry: read the command line, initialise the application
// object, create the main window, run until it is closed.

#include "Application.h"
#include "CommandLine.h"
#include "Unit1.h"

#include <QFile>

#include <iostream>

int main(int argc, char** argv)
{
    // Before the QApplication exists: --help, --version and usage errors
    // need no display.
    const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case TCommandAction::Help: std::cout << HelpText() << std::flush; return 0;
    case TCommandAction::Version: std::cout << VersionText() << std::flush; return 0;
    case TCommandAction::UsageError:
        std::cerr << "cars-editor: " << line.error << '\n'
                  << UsageLine() << "Try 'cars-editor --help' for more information.\n";
        return 2;
    case TCommandAction::Run: break;
    }
    if (!line.file.empty())
        TForm1::SetFileArgument(QFile::decodeName(line.file.c_str()));

    // Qt is given the program name only, so that no FILE is ever taken for
    // one of its own options.
    static int qtArgc = 1;
    Application()->Initialize(qtArgc, argv);
    Application()->CreateForm(Form1);
    return Application()->Run();
}
