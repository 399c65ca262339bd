// The host's registry and the entry it makes: what the module stores, with
// which numbers and under which key.
#pragma once

#include <string>
#include <vector>

#include "host/objects.h"

namespace host {

struct RegistryEntry {
    Object base;
    Counts counts;
    Status putStatus = 0;
    struct Put {
        uint32_t kind;
        const void* data;
        uint32_t flags;
        std::string key;
        std::string text;  // the data read as zero-terminated text
    };
    std::vector<Put> puts;
    RegistryEntry();
};

struct Registry {
    Object base;
    Counts counts;
    Status addStatus = 0;
    RegistryEntry entry;
    struct Add {
        uint32_t context;
        GUID classId;
        GUID interfaceId;
    };
    std::vector<Add> adds;
    Registry();
};

}  // namespace host
