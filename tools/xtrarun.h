// A command-line host for the scripting extension: loads a module as the host
// does, registers it, and calls its methods by their script names, finding
// selectors and argument types in the method table the module registers.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace xtrarun {

// Splits a line into words; double quotes group words with blanks.
std::vector<std::string> SplitLine(const std::string& line);

// The whole program: args exclude the program name. Returns the exit code.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace xtrarun
