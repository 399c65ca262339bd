#include "handlers.h"
#include "rt.h"
#include "values.h"

namespace {

// The player's FileVersion text with "." turned into ",", or empty text. Only
// the U.S. English, code page 1252 string block is looked at.
void AnswerPlayerVersion(InterfaceObject* self, CallInfo* call, const char* pathFormat) {
    LingoCall lingo(self, call);
    char directory[MAX_PATH];
    char path[272];
    char answer[128];
    answer[0] = '\0';

    // A directory that does not fit (or cannot be had) names no player.
    UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !rt::Format(path, sizeof path, pathFormat, directory)) {
        lingo.Answer(answer);
        return;
    }

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) {
        lingo.Answer(answer);
        return;
    }
    FindClose(search);

    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &unused);
    HANDLE heap = GetProcessHeap();
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
    if (block == nullptr) {
        lingo.Answer(answer);
        return;
    }
    void* text = nullptr;
    UINT textLength = 0;
    if (GetFileVersionInfoA(path, 0, size, block) != 0 &&
        VerQueryValueA(block, "\\StringFileInfo\\040904e4\\FileVersion", &text, &textLength) != 0) {
        // The answer buffer bounds the text, not the file: a longer one is cut.
        rt::CopyText(answer, sizeof answer, static_cast<const char*>(text));
        for (char* c = answer; *c != '\0'; ++c) {
            if (*c == '.') *c = ',';
        }
    }
    HeapFree(heap, 0, block);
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
