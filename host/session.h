// A script session as the host runs one: an instance of the script class with
// one ScriptInterface object, and Lingo calls with what each did to the host.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "instances.h"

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
        bool balanced = false;  // every value of this call back at its starting reference count
        uint32_t me = 0;        // the slot of argument 0; argument k is in slot me + k
        std::vector<ValueEvent> events;  // the value operations of this call alone
        std::string addressFault;        // see AddressFault; empty when none
        // Empty when Call took the call-time HostValues once, gave it back
        // once and made no value operation on it; else what it did instead.
        std::string callValuesFault;
    };
    // Calls the method with these declared arguments; "me" is added as argument 0.
    Answer Call(uint32_t selector, const std::vector<Arg>& arguments = {});

    Host host;
    Instance* instance = nullptr;
    void* object = nullptr;
    Values& values() { return host.callback.values; }
};

// A top-level window of the host's main window class, owned by the calling
// thread as the host's own windows are; the class is registered on first use.
HWND CreateHostMainWindow(const char* title);

}  // namespace host
