// The Windows version, asked anew on every call.
#include "widget/handlers.h"

#include "rt/rt.h"
#include "widget/values.h"

namespace widget {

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

// The platform tells NT apart; a build number does not (NT 4.0 is build 1381).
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

}  // namespace widget
