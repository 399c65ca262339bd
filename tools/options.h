// xtrarun's command line: options first, in any order, then the module, then
// the call. Read once, as the user typed it (UTF-8).
#pragma once

#include <string>
#include <vector>

namespace xtrarun {

extern const char kUsage[];

struct Options {
    bool help = false;
    bool version = false;
    bool table = false;
    bool stage = false;
    bool repl = false;
    bool raw = false;
    std::string module;
    std::vector<std::string> call;  // method and arguments
    // Where the module and the call's first word stand among the arguments.
    size_t moduleAt = 0;
    size_t callAt = 0;
};

// Fills in the options; answers what is wrong with them, or empty text.
std::string ParseOptions(const std::vector<std::string>& args, Options* options);

}  // namespace xtrarun
