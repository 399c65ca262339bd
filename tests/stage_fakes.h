// Fakes of the window and timer calls the stage methods make, each set with
// what it saw or what it answers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/method_session.h"

// SetTimer and KillTimer as the module calls them; SetTimer answers a chosen result.
struct TimerFake : Live<TimerFake> {
    struct Timer {
        HWND window;
        UINT_PTR id;
        UINT interval;
        TIMERPROC procedure;
    };
    std::vector<Timer> set;
    std::vector<Timer> killed;
    UINT_PTR setResult = 1;
    Inject<UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC)> setPatch{"user32.dll", "SetTimer", Set};
    Inject<BOOL(WINAPI*)(HWND, UINT_PTR)> killPatch{"user32.dll", "KillTimer", Kill};

    static UINT_PTR WINAPI Set(HWND window, UINT_PTR id, UINT interval, TIMERPROC procedure) {
        current->set.push_back({window, id, interval, procedure});
        return current->setResult;
    }
    static BOOL WINAPI Kill(HWND window, UINT_PTR id) {
        current->killed.push_back({window, id, 0, nullptr});
        return TRUE;
    }
};

// The stack reach of the walk, sampled at every title length it asks for.
struct StackSample : Live<StackSample> {
    uintptr_t high = 0;
    uintptr_t low = 0;
    Inject<int(WINAPI*)(HWND)> patch{"user32.dll", "GetWindowTextLengthA", Sample};

    static int WINAPI Sample(HWND window) {
        volatile char marker = 0;
        uintptr_t here = reinterpret_cast<uintptr_t>(&marker);
        StackSample& s = *current;
        if (s.high == 0 || here > s.high) s.high = here;
        if (s.low == 0 || here < s.low) s.low = here;
        return s.patch.original(window);
    }
};

// GetWindowTextA answering 0, and writing nothing, for one chosen window.
struct TitleFake : Live<TitleFake> {
    HWND silent = nullptr;
    std::vector<HWND> asked;
    Inject<int(WINAPI*)(HWND, LPSTR, int)> patch{"user32.dll", "GetWindowTextA", Text};

    static int WINAPI Text(HWND window, LPSTR buffer, int size) {
        current->asked.push_back(window);
        if (window == current->silent) return 0;
        return current->patch.original(window, buffer, size);
    }
};

// A host whose main window, with a chosen handle, is itself titled "Stage":
// FindWindowA, the title calls and GetWindow see only that window.
struct OneStage : Live<OneStage> {
    HWND window;
    bool found = false;  // the module asked for that window's title
    Inject<HWND(WINAPI*)(LPCSTR, LPCSTR)> find{"user32.dll", "FindWindowA", Find};
    Inject<int(WINAPI*)(HWND)> length{"user32.dll", "GetWindowTextLengthA", Length};
    Inject<int(WINAPI*)(HWND, LPSTR, int)> text{"user32.dll", "GetWindowTextA", Text};
    Inject<HWND(WINAPI*)(HWND, UINT)> next{"user32.dll", "GetWindow", Next};

    explicit OneStage(HWND handle) : window(handle) {}
    static HWND WINAPI Find(LPCSTR, LPCSTR) { return current->window; }
    static int WINAPI Length(HWND w) { return w == current->window ? 5 : 0; }
    static int WINAPI Text(HWND w, LPSTR buffer, int size) {
        if (w != current->window || size < 6) return 0;
        current->found = true;
        std::memcpy(buffer, "Stage", 6);
        return 5;
    }
    static HWND WINAPI Next(HWND, UINT) { return nullptr; }
};
