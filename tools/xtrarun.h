// A command-line host for the scripting extension: loads a module as the host
// does, registers it, and calls its methods by their script names, finding
// selectors and argument types in the method table the module registers.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace xtrarun {

// Splits a line into words; double quotes group words with blanks. False
// when a quote is left open.
bool SplitLine(const std::string& line, std::vector<std::string>* words);

// Which standard streams are a console: typed input gets a prompt, and each
// console is read and written in its code page. Files and pipes are UTF-8.
struct Console {
    bool input = false;
    bool output = false;
    bool error = false;
    UINT inputCodePage = 0;   // GetConsoleCP(); 0 for none
    UINT outputCodePage = 0;  // GetConsoleOutputCP(), for output and error
};

// The whole program: args exclude the program name and are UTF-8, as the
// user typed them. Returns the exit code.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        Console console = {});

}  // namespace xtrarun
