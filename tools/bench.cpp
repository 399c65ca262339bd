// Benchmarks (not tests): the cost of a Lingo call through Call, and of the
// stage window search over window trees of growing size. Beside each figure,
// its floor, timed in the same run: the host and Win32 calls the method has to
// make, made directly without the module. Prints a small table.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/methodtable.h"
#include "host/standin.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best of several rounds, in nanoseconds per operation.
template <typename F>
double Measure(int perRound, F operation) {
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        double start = Now();
        for (int k = 0; k < perRound; ++k) operation();
        double ns = (Now() - start) * 1e9 / perRound;
        if (ns < best) best = ns;
    }
    return best;
}

host::Status HOST_CALL EmptyCall(void*, host::CallRecord*) {
    return 0;
}

// A main window with `count` windows below it, the stage last in the walk.
HWND MakeTree(int count, HWND* stage) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND top = host::CreateHostMainWindow("Main");
    for (int k = 1; k < count; ++k) {
        HWND child = CreateWindowA("STATIC", k == 1 ? "Stage" : "Panel", WS_CHILD, 0, 0, 10, 10, top, nullptr,
                                   instance, nullptr);
        if (k == 1) *stage = child;
    }
    // Bottom of the Z order: the walk meets it last.
    SetWindowPos(*stage, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return top;
}

// A duration in a unit that reads.
std::string Readable(double ns) {
    char text[32];
    if (ns < 1e3) {
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    } else if (ns < 1e6) {
        std::snprintf(text, sizeof text, "%.1f \xC2\xB5s", ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
    }
    return text;
}

// Right-aligned in `width` characters; the micro sign takes two bytes.
std::string Column(const std::string& text, int width) {
    int characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return std::string(width > characters ? static_cast<size_t>(width - characters) : 0, ' ') + text;
}

void Row(const char* label, double ns, double floor) {
    char ratio[16] = "";
    if (floor > 0) std::snprintf(ratio, sizeof ratio, "%.2f", ns / floor);
    std::printf("%-36s %s %s %s\n", label, Column(Readable(ns), 12).c_str(),
                Column(floor > 0 ? Readable(floor) : "", 12).c_str(), Column(ratio, 7).c_str());
}

// What every Call must do with the host: take HostValues from the callback and give it back.
struct HostFloor {
    host::Callback& callback;
    host::Value result{};

    void* TakeValues() {
        void* values = nullptr;
        host::Invoke<host::Status>(&callback, 0, &host::kHostValuesId, &values);
        return values;
    }
    static void GiveBack(void* values) { host::Invoke<uint32_t>(values, 2); }
    void Answer(void* values, const char* text) {
        host::Invoke<host::Status>(values, 25, text, &result);
    }
};

// The calls the stage search makes on each window it passes, without the module.
HWND FloorWalk(HWND window) {
    HANDLE heap = GetProcessHeap();
    for (; window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
        int length = GetWindowTextLengthA(window);
        if (length > 0) {
            char* title = static_cast<char*>(HeapAlloc(heap, 0, static_cast<SIZE_T>(length) + 1));
            bool match = GetWindowTextA(window, title, length + 1) != 0 && std::strcmp(title, "Stage") == 0;
            HeapFree(heap, 0, title);
            if (match) return window;
        }
        if (HWND found = FloorWalk(GetWindow(window, GW_CHILD))) return found;
    }
    return nullptr;
}

}  // namespace

int main() {
    host::Module module(host::ModulePath());
    if (!module.Loaded()) {
        std::fprintf(stderr, "bench: cannot load %s\n", host::ModulePath().c_str());
        return 1;
    }
    std::string table;
    if (host::RegisterModule(module, &table) != host::Registration::Done) {
        std::fprintf(stderr, "bench: the module registers no method table\n");
        return 1;
    }
    const std::vector<host::MethodDecl> methods = host::ParseTable(table);
    const host::MethodDecl* osVersion = host::FindMethod(methods, "GetOSVersion");
    const host::MethodDecl* stageHandle = host::FindMethod(methods, "GetStageWindowHandle");
    if (osVersion == nullptr || stageHandle == nullptr) {
        std::fprintf(stderr, "bench: the module's table lacks a measured method\n");
        return 1;
    }
    host::ScriptSession session(module);
    host::Values& values = session.values();
    std::vector<host::Value> args = {values.Integer(0)};

    HostFloor floor{session.host.callback};

    std::printf("%-36s %12s %12s %7s\n", "operation", "per call", "floor", "ratio");
    volatile auto empty = &EmptyCall;
    host::CallRecord record = host::Host::NewCall(0, args.data());
    Row("empty indirect call", Measure(200000, [&] { empty(session.object, &record); }), 0);
    Row("Call, selector 0 (new)",
        Measure(200000, [&] {
            host::CallRecord call = host::Host::NewCall(0, args.data());
            host::Host::Call(session.object, &call);
        }),
        Measure(200000, [&] { HostFloor::GiveBack(floor.TakeValues()); }));
    // Results pile up in the stand-in's value store; keep rounds modest.
    Row("Call, GetOSVersion",
        Measure(20000, [&] {
            host::CallRecord call = host::Host::NewCall(osVersion->selector, args.data());
            host::Host::Call(session.object, &call);
        }),
        Measure(20000, [&] {
            void* values = floor.TakeValues();
            OSVERSIONINFOA version = {};
            version.dwOSVersionInfoSize = sizeof version;
            GetVersionExA(&version);
            floor.Answer(values, "6,1");
            HostFloor::GiveBack(values);
        }));
    for (int count : {10, 100, 1000}) {
        HWND stage = nullptr;
        HWND top = MakeTree(count, &stage);
        host::ScriptSession::Answer found = session.Call(stageHandle->selector);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%ld", static_cast<long>(reinterpret_cast<intptr_t>(stage)));
        if (found.text != expected) {
            std::fprintf(stderr, "bench: the search found %s, not the stage %s\n", found.text.c_str(), expected);
            return 1;
        }
        char label[64];
        std::snprintf(label, sizeof label, "GetStageWindowHandle, %d windows", count);
        const int rounds = count >= 1000 ? 20 : 200;
        Row(label,
            Measure(rounds, [&] {
                host::CallRecord call = host::Host::NewCall(stageHandle->selector, args.data());
                host::Host::Call(session.object, &call);
            }),
            Measure(rounds, [&] {
                void* values = floor.TakeValues();
                if (FloorWalk(FindWindowA(host::kMainWindowClass, nullptr)) != stage) std::abort();
                floor.Answer(values, expected);
                HostFloor::GiveBack(values);
            }));
        DestroyWindow(top);
    }
    return 0;
}
