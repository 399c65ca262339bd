// A script session as the host runs one: an instance of the script class with
// one ScriptInterface object, and Lingo calls with what each did to the host.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "instances.h"

namespace host {

// What the host sees of one call's keeping of its rules: each finding is
// empty when its rule was kept, else says what the call did instead.
struct CallFindings {
    std::string unreleased;  // a value made for the call not back at its reference count
    std::string address;     // a value operation given the host's own memory (see AddressFault)
    std::string callValues;  // HostValues at call time not asked for, taken and given back once, or used
    std::string hostWords;   // words of the instance's header, which the host owns, changed
    bool Clean() const { return unreleased.empty() && address.empty() && callValues.empty() && hostWords.empty(); }
    std::string Text() const;  // every finding, joined by "; "
};

// Watches one call into the module: begun just before the host makes the
// call, finished just after it returns. Values made for the call are those
// made from `firstSlot` on.
class CallWatch {
public:
    CallWatch(const Callback& callback, const Instance* instance, size_t firstSlot);
    // `granted`: whether the host gives HostValues at call time. Then the call
    // takes it once, gives it back once and makes no value operation on it;
    // else it takes nothing.
    CallFindings Finish(const Value* arguments, size_t count, const CallRecord& call, bool granted) const;
    // The value operations made on the instance's HostValues since the watch began.
    std::vector<ValueEvent> Events() const;

private:
    const Callback& callback_;
    const Instance* instance_;
    size_t firstSlot_;
    size_t events_;
    size_t callEvents_;
    int queries_;
    Counts values_;
    Counts callValues_;
    std::vector<uint8_t> header_;
};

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

// The class of the host's main window, below which its stage lies.
extern const char kMainWindowClass[];

// Registers the main window class in this program, once; true when it is.
bool RegisterMainWindowClass();

// A top-level window of the host's main window class, owned by the calling
// thread as the host's own windows are.
HWND CreateHostMainWindow(const char* title);

// The host's main window with its stage, a child titled "Stage", as the title
// has them while its scripts run; destroyed with the object, and the timers
// set on them with them.
class HostWindows {
public:
    explicit HostWindows(const char* title);
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    HWND Main() const { return main_; }
    HWND Stage() const { return stage_; }

    // Shown and in front: Wine confines the pointer only for the program
    // whose window is in front. No pump: a message that already waits is the
    // script's to wait for.
    void ShowInFront() const;

    // What the host's message loop does between script lines.
    static void Pump();

private:
    HWND main_ = nullptr;
    HWND stage_ = nullptr;
};

}  // namespace host
