// A stand-in for the scripting host, a file for each thing the host has: the
// host itself and its call record, each host interface (the allocator, the
// value services, the callback, the registry, the instances it makes of the
// module's classes), the loader that reaches the module through its exports,
// the host's windows and message loop, the rules on a call (findings) and the
// script session. Every host object records what the module did to it (calls,
// order, addresses), so tests check the module from the outside. The layouts
// are the host's own view, written independently of the module's headers.
#pragma once

#include "host/allocator.h"
#include "host/callback.h"
#include "host/findings.h"
#include "host/host.h"
#include "host/host_windows.h"
#include "host/instances.h"
#include "host/module.h"
#include "host/objects.h"
#include "host/registry.h"
#include "host/script_session.h"
#include "host/values.h"
