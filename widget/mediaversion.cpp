// The file versions of the media player programs in the Windows directory,
// read anew on every call.
#include "widget/handlers.h"
#include "rt/rt.h"
#include "widget/values.h"

namespace widget {

namespace {

// The player's path: the Windows directory (MAX_PATH at most) and its name.
constexpr size_t kPlayerPathSize = 272;
constexpr size_t kVersionAnswerSize = 128;

// The player's FileVersion text with "." turned into ",", or empty text. Only
// the U.S. English, code page 1252 string block is looked at.
void ReadPlayerVersion(const char* pathFormat, char (&answer)[kVersionAnswerSize]) {
    answer[0] = '\0';
    char directory[MAX_PATH];
    char path[kPlayerPathSize];

    // A directory that does not fit (or cannot be had) names no player.
    UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !rt::Format(path, sizeof path, pathFormat, directory)) return;

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FindClose(search);

    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &unused);
    HANDLE heap = GetProcessHeap();
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
    if (block == nullptr) return;
    void* text = nullptr;
    UINT textLength = 0;
    if (GetFileVersionInfoA(path, 0, size, block) != 0 &&
        VerQueryValueA(block, "\\StringFileInfo\\040904e4\\FileVersion", &text, &textLength) != 0) {
        // The answer bounds the text, not the file: a longer one is cut
        // between whole characters.
        rt::CopyText(answer, sizeof answer, static_cast<const char*>(text));
        for (char* c = answer; *c != '\0'; ++c) {
            if (*c == '.') *c = ',';  // never a second byte: those are 0x40 and above
        }
    }
    HeapFree(heap, 0, block);
}

void AnswerPlayerVersion(InterfaceObject* self, CallInfo* call, const char* pathFormat) {
    LingoCall lingo(self, call);
    char answer[kVersionAnswerSize];
    ReadPlayerVersion(pathFormat, answer);
    lingo.Answer(answer);
}

}  // namespace

Status GetQTW32VersionMethod(InterfaceObject* self, CallInfo* call) {
    AnswerPlayerVersion(self, call, "%s\\play32.exe");
    return kStatusOk;
}

Status GetQTW16VersionMethod(InterfaceObject* self, CallInfo* call) {
    AnswerPlayerVersion(self, call, "%s\\Player.exe");
    return kStatusOk;
}

}  // namespace widget
