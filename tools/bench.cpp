// Benchmarks (not tests): the cost of a Lingo call through Call, and of the
// stage window search over window trees of growing size. Beside each figure,
// its floor, timed in the same run: the host and Win32 calls the method has to
// make, made directly without the module. Prints a small table. Each measured
// call's answer is checked once its rounds are done: a figure of a call that
// did something else than the method's work is no figure, and the program
// ends with 1. WIDGET_BENCH_ROUNDS, when set, is the number of rounds (a
// quick check: 1).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/interfaces.h"
#include "host/methodtable.h"
#include "host/standin.h"
#include "tools/quantile.h"

namespace {

using bench::At;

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

// Rounds of each figure. On a shared machine the load moves within a run: the
// module's rounds and its floor's are taken in turn, so that a change falls on
// both alike, and the median of the rounds stands, not an outlier. A round is
// short (some 50 µs of calls where a call is short), so that most rounds run
// without the process being set aside for another.
constexpr int kRounds = 31;
const int g_rounds = [] {
    const char* asked = std::getenv("WIDGET_BENCH_ROUNDS");
    return asked != nullptr ? std::max(1, std::atoi(asked)) : kRounds;
}();

// One round, in nanoseconds per operation.
template <typename F>
double Round(int perRound, F& operation) {
    const double start = Now();
    for (int k = 0; k < perRound; ++k) operation();
    return (Now() - start) * 1e9 / perRound;
}

struct Figures {
    double perCall = 0;
    double floor = 0;  // 0: none
    // The ratio of each round to its floor's, taken beside it: their median,
    // and the middle half of them.
    double ratio = 0;
    double low = 0;
    double high = 0;
};

template <typename F>
Figures Measure(int perRound, F operation) {
    std::vector<double> rounds;
    for (int round = 0; round < g_rounds; ++round) rounds.push_back(Round(perRound, operation));
    Figures figures;
    figures.perCall = At(rounds, 0.5);
    return figures;
}

// The module's rounds and its floor's in turn, each pair in the other order
// from the pair before, so that neither always runs on what the other warmed.
template <typename F, typename G>
Figures Measure(int perRound, F operation, G floorOperation) {
    std::vector<double> rounds;
    std::vector<double> floors;
    std::vector<double> ratios;
    for (int round = 0; round < g_rounds; ++round) {
        double ns = 0;
        double floor = 0;
        if (round % 2 == 0) {
            ns = Round(perRound, operation);
            floor = Round(perRound, floorOperation);
        } else {
            floor = Round(perRound, floorOperation);
            ns = Round(perRound, operation);
        }
        rounds.push_back(ns);
        floors.push_back(floor);
        ratios.push_back(ns / floor);
    }
    Figures figures;
    figures.perCall = At(rounds, 0.5);
    figures.floor = At(floors, 0.5);
    figures.ratio = At(ratios, 0.5);
    figures.low = At(ratios, 0.25);
    figures.high = At(ratios, 0.75);
    return figures;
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

void Row(const char* label, const Figures& figures) {
    char ratio[16];
    char spread[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", figures.ratio);
    std::snprintf(spread, sizeof spread, "%.2f-%.2f", figures.low, figures.high);
    std::printf("%-36s %s", label, Column(Readable(figures.perCall), 12).c_str());
    if (figures.floor > 0) {
        std::printf(" %s %s %s", Column(Readable(figures.floor), 12).c_str(), Column(ratio, 7).c_str(),
                    Column(spread, 12).c_str());
    }
    std::printf("\n");
}

// What every Call must do with the host: take HostValues from the callback and give it back.
struct HostFloor {
    host::Callback& callback;
    host::Value result{};

    void* TakeValues() {
        void* values = nullptr;
        host::TableOf<host::CallbackTable>(&callback)->common.QueryInterface(&callback, &host::kHostValuesId, &values);
        return values;
    }
    static void GiveBack(void* values) { host::TableOf<host::CommonEntries>(values)->Release(values); }
    void Answer(void* values, const char* text) {
        host::TableOf<host::ValuesTable>(values)->SetString(values, text, &result);
    }
};

// The last call a measured operation made on the module.
struct LastCall {
    host::CallRecord record{};
    host::Status status = -1;
};

// Whether a result holds this text, or, given none, is as the host set it.
bool Holds(const host::Values& values, const host::Value& result, const char* text) {
    if (text == nullptr) {
        const host::Value untouched = host::Host::NewCall(0, nullptr).result;
        return std::memcmp(&result, &untouched, sizeof untouched) == 0;
    }
    std::string answer;  // stays empty for a result that holds no text
    values.ResultText(result, &answer);
    return answer == text;
}

bool Answered(const host::Values& values, const LastCall& last, const char* text) {
    return last.status == 0 && Holds(values, last.record.result, text);
}

bool Check(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "bench: %s\n", what);
    return ok;
}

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

    std::printf("Medians of %d rounds, the module's and its floor's taken in turn; the ratio is the median\n"
                "of each round's to the floor's beside it, its spread the middle half of them.\n\n",
                g_rounds);
    std::printf("%-36s %12s %12s %7s %12s\n", "operation", "per call", "floor", "ratio", "spread");
    volatile auto empty = &EmptyCall;
    host::CallRecord record = host::Host::NewCall(0, args.data());
    Row("empty indirect call", Measure(20000, [&] { empty(session.object, &record); }));

    // The module answers through the instance's HostValues, the floor through the one a call
    // takes from the callback, which each call must give back.
    const host::Values& taken = session.host.callback.callValues;
    const auto givenBack = [&] { return taken.counts.refs == 1; };
    LastCall last;
    // A Call of the method with this selector, as measured.
    const auto callOf = [&](uint32_t selector) {
        return [&, selector] {
            last.record = host::Host::NewCall(selector, args.data());
            last.status = host::Host::Call(session.object, &last.record);
        };
    };
    const auto newCall = callOf(0);
    const auto newFloor = [&] { HostFloor::GiveBack(floor.TakeValues()); };
    Row("Call, selector 0 (new)", Measure(300, newCall, newFloor));
    if (!Check(Answered(values, last, nullptr) && givenBack(), "\"new\" answered other than 0 and nothing")) {
        return 1;
    }

    OSVERSIONINFOA os = {};
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    char osVersionText[32];
    std::snprintf(osVersionText, sizeof osVersionText, "%lu,%lu", os.dwMajorVersion, os.dwMinorVersion);
    const auto osVersionCall = callOf(osVersion->selector);
    const auto osVersionFloor = [&] {
        void* values = floor.TakeValues();
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof version;
        GetVersionExA(&version);
        floor.Answer(values, "6,1");
        HostFloor::GiveBack(values);
    };
    Row("Call, GetOSVersion", Measure(100, osVersionCall, osVersionFloor));
    if (!Check(Answered(values, last, osVersionText) && Holds(taken, floor.result, "6,1") && givenBack(),
               "GetOSVersion or its floor answered other than the version")) {
        return 1;
    }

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
        const auto searchCall = callOf(stageHandle->selector);
        const auto searchFloor = [&] {
            void* values = floor.TakeValues();
            if (FloorWalk(FindWindowA(host::kMainWindowClass, nullptr)) != stage) std::abort();
            floor.Answer(values, expected);
            HostFloor::GiveBack(values);
        };
        char label[64];
        std::snprintf(label, sizeof label, "GetStageWindowHandle, %d windows", count);
        // One search a round: under Wine each window costs some 70 µs.
        Row(label, Measure(1, searchCall, searchFloor));
        if (!Check(Answered(values, last, expected) && Holds(taken, floor.result, expected) && givenBack(),
                   "the search or its floor answered other than the stage")) {
            return 1;
        }
        DestroyWindow(top);
    }
    return 0;
}
