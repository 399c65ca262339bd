// Stand-ins for the platform calls that the installer's and the remover's
// steps make through their tables: each records the call, with what it was
// given, so that a test sees every call in order; every file and folder call
// fails, and no step may depend on the one before.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What the platform answers in one run, and every call it was asked.
struct Platform {
    const char* windowsDirectory;  // null: the query fails
    DWORD currentAnswer;
    const char* currentDirectory;
    const char* profileValue;  // null: the default comes back
    std::vector<std::string> calls;
};

// The platform the stand-ins answer from while a run is under test.
extern Platform* platform;

void Record(const std::string& call);

UINT WINAPI FakeWindowsDirectory(LPSTR buffer, UINT size);
BOOL WINAPI FakeSetAttributes(LPCSTR path, DWORD attributes);
BOOL WINAPI FakeDelete(LPCSTR path);

// Each call against the one expected at its place, "<none>" past either end.
void CheckCalls(const std::vector<std::string>& calls, const std::vector<std::string>& expected);
