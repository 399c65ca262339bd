// The method table a module registers, as the host reads it: which methods
// exist, their selectors and their declared argument types.
#pragma once

#include <string>
#include <vector>

#include "host/standin.h"

namespace host {

// One method as the registered table declares it.
struct MethodDecl {
    std::string name;
    unsigned selector = 0;
    std::vector<std::string> types;  // "int" or "string", argument 1 first
    std::vector<std::string> names;
};

// Reads the method lines of a registered table; "new" is selector 0 and
// comment lines do not count. Lines it cannot read are skipped.
std::vector<MethodDecl> ParseTable(const std::string& table);

// The method of that name (letter case ignored, as scripts do), or null.
const MethodDecl* FindMethod(const std::vector<MethodDecl>& methods, const std::string& name);

enum class Registration { Done, NoRegistrar, NoTable };

// Makes a registrar instance, calls Register and hands back the text the
// module stored, as the host does once after loading a module.
Registration RegisterModule(Module& module, std::string* table);

}  // namespace host
