// A stand-in for the scripting host, one file per host interface it stands
// for: the allocator, the value services, the callback, the registry, the
// instances it makes of the module's classes, and the loader that reaches the
// module through its exports. Every host object records what the module did
// to it (calls, order, addresses), so tests check the module from the
// outside. The layouts are the host's own view, written independently of the
// module's headers.
#pragma once

#include "allocator.h"
#include "callback.h"
#include "instances.h"
#include "module.h"
#include "objects.h"
#include "registry.h"
#include "session.h"
#include "values.h"
