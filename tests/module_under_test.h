// The module file a test program drives (see host::ModulePath), loaded once;
// a test that cannot load it stops before calling into it.
#pragma once

#include <doctest.h>

#include "standin.h"

inline host::Module& TheModule() {
    static host::Module module(host::ModulePath());
    REQUIRE_MESSAGE(module.Loaded(), "cannot load " << host::ModulePath());
    return module;
}

// A host session on the module under test.
struct Fixture {
    host::Module& module = TheModule();
    host::Host host{module};
};
