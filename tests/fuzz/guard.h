// Runs a replay on a thread of its own and turns a fault into a report.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz.h"

namespace fuzz {

// The step the running replay is at, for a fault report.
extern volatile size_t g_step;
// What the program is doing, printed if a fault escapes the guard.
extern std::string g_doing;

Failure PlaySteps(host::Module& module, const Plan& plan, const std::vector<Step>& steps,
                  const std::string& scratch, Coverage* coverage);

}  // namespace fuzz
