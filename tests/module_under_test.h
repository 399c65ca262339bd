// The module file a test program drives (see host::ModulePath), loaded once;
// a test that cannot load it stops before calling into it.
#pragma once

#include <doctest.h>

#include <string>
#include <vector>

#include "host/methodtable.h"
#include "host/standin.h"

namespace doctest {
namespace list_element {
template <typename T>
String Shown(const T& element) {
    return toString(element);
}
inline String Shown(uint8_t byte) {
    return toString(static_cast<int>(byte));  // a number, not a character
}
}  // namespace list_element

// A list in a failed check shows its elements, not "{?}".
template <typename T>
struct StringMaker<std::vector<T>> {
    static String convert(const std::vector<T>& list) {
        String text = "{";
        for (size_t k = 0; k < list.size(); ++k) text += String(k == 0 ? "" : ", ") + list_element::Shown(list[k]);
        return text + "}";
    }
};
}  // namespace doctest

inline host::Module& TheModule() {
    static host::Module module(host::ModulePath());
    REQUIRE_MESSAGE(module.Loaded(), "cannot load " << host::ModulePath());
    return module;
}

// The methods the module under test registers, read once.
inline const std::vector<host::MethodDecl>& RegisteredMethods() {
    static const std::vector<host::MethodDecl> methods = [] {
        std::string table;
        REQUIRE(host::RegisterModule(TheModule(), &table) == host::Registration::Done);
        return host::ParseTable(table);
    }();
    return methods;
}

// A method's selector, found by its name in the registered table.
inline uint32_t Selector(const std::string& name) {
    const host::MethodDecl* method = host::FindMethod(RegisteredMethods(), name);
    REQUIRE_MESSAGE(method != nullptr, "the module registers no method " << name);
    return method->selector;
}

// A host session on the module under test.
struct Fixture {
    host::Module& module = TheModule();
    host::Host host{module};
};
