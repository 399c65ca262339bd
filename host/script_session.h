// A script session as the host runs one: an instance of the script class with
// one ScriptInterface object, and Lingo calls with what each did to the host.
#pragma once

#include <string>
#include <vector>

#include "host/findings.h"
#include "host/host.h"

namespace host {

class ScriptSession {
public:
    explicit ScriptSession(Module& module);
    ~ScriptSession();  // releases the object and destroys the instance

    struct Arg {
        bool isText;
        int32_t integer;
        std::string text;
    };
    static Arg Int(int32_t integer) { return Arg{false, integer, {}}; }
    static Arg Str(const std::string& text) { return Arg{true, 0, text}; }

    struct Answer {
        Status status = 0;
        bool written = false;  // false when the result was left as the host set it
        bool isText = false;
        int32_t integer = 0;
        std::string text;
        uint32_t me = 0;        // the slot of argument 0; argument k is in slot me + k
        std::vector<ValueEvent> events;  // the value operations of this call alone
        CallFindings findings;
    };
    // Calls the method with these declared arguments; "me" is added as argument 0.
    Answer Call(uint32_t selector, const std::vector<Arg>& arguments = {});

    Host host;
    Instance* instance = nullptr;
    void* object = nullptr;
    Values& values() { return host.callback.values; }
};

}  // namespace host
