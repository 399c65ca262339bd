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

// A text of the module's code page as one line shows it: whole characters as
// they are, and every byte that is not part of one, or is below 32, written
// out (\0, \t, \xNN), so that it can neither hide nor swallow what follows.
std::string Shown(const std::string& text);

// The host's main window and its stage, as --stage opens them: owned by the
// calling thread like the host's own, destroyed with the object.
class StageWindows {
public:
    StageWindows();
    ~StageWindows();
    StageWindows(const StageWindows&) = delete;
    StageWindows& operator=(const StageWindows&) = delete;

    HWND Main() const { return main_; }
    HWND Stage() const { return stage_; }

    // What the host's message loop does between script calls.
    static void Pump();

private:
    HWND main_ = nullptr;
    HWND stage_ = nullptr;
};

// Which standard streams are a console: typed input gets a prompt, and each
// console is read and written in its code page. Files and pipes are UTF-8.
struct Console {
    bool input = false;
    bool output = false;
    bool error = false;
};

// The whole program: args exclude the program name and are UTF-8, as the
// user typed them. Returns the exit code.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        Console console = {});

}  // namespace xtrarun
