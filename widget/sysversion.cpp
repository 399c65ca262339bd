// Part 1.6: the Windows version, asked anew on every call.
#include "handlers.h"

#include "rt.h"
#include "values.h"

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes");

namespace {

// The version record: zeroed, its size set, filled by GetVersionExA.
bool QueryVersion(OSVERSIONINFOA* info) {
    memset(info, 0, sizeof(*info));
    info->dwOSVersionInfoSize = sizeof(*info);
    return GetVersionExA(info) != FALSE;
}

}  // namespace

Status GetOSVersionMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    OSVERSIONINFOA info;
    char answer[128];
    answer[0] = '\0';
    if (QueryVersion(&info)) {
        rt::Format(answer, sizeof(answer), "%lu,%lu", info.dwMajorVersion, info.dwMinorVersion);
    }
    lingo.Answer(answer);
    return kStatusOk;
}

// The spec compares dwBuildNumber with 2, which answers 0 on NT 4.0 (build
// 1381) and on Windows 95 alike; the platform is what tells NT apart.
Status CheckOSWinNTMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    OSVERSIONINFOA info;
    int32_t answer = -1;
    if (QueryVersion(&info)) {
        answer = info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
    }
    lingo.Answer(answer);
    return kStatusOk;
}
