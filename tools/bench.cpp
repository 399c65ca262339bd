// Benchmarks (not tests): the cost of a Lingo call through Call against an
// empty indirect call, and of the stage window search over window trees of
// growing size. Prints a small table.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "methodtable.h"
#include "standin.h"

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

    std::printf("%-44s %12s\n", "operation", "ns per call");
    volatile auto empty = &EmptyCall;
    host::CallRecord record = host::Host::NewCall(0, args.data());
    std::printf("%-44s %12.1f\n", "empty indirect call", Measure(200000, [&] { empty(session.object, &record); }));
    std::printf("%-44s %12.1f\n", "Call, selector 0 (new)", Measure(200000, [&] {
                    host::CallRecord call = host::Host::NewCall(0, args.data());
                    host::Host::Call(session.object, &call);
                }));
    // Results pile up in the stand-in's value store; keep rounds modest.
    std::printf("%-44s %12.1f\n", "Call, GetOSVersion", Measure(20000, [&] {
                    host::CallRecord call = host::Host::NewCall(osVersion->selector, args.data());
                    host::Host::Call(session.object, &call);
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
        std::printf("%-44s %12.1f\n", label, Measure(count >= 1000 ? 20 : 200, [&] {
                        host::CallRecord call = host::Host::NewCall(stageHandle->selector, args.data());
                        host::Host::Call(session.object, &call);
                    }));
        DestroyWindow(top);
    }
    return 0;
}
