// A fault inside the module (or inside the stand-in, reached with a bad
// pointer) ends only the replay's thread: a vectored handler sends the thread
// to ExitThread, so the seed is reported at once and the list can still be
// shrunk in the same process.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/guard.h"

namespace fuzz {

volatile size_t g_step = 0;
std::string g_doing;

namespace {

constexpr DWORD kFaulted = 0xFA17u;
constexpr DWORD kAborted = 0xAB07u;
constexpr DWORD kHangMilliseconds = 120000;

volatile DWORD g_worker = 0;
HMODULE g_module = nullptr;
DWORD g_code = 0;
void* g_address = nullptr;

bool Within(const void* address, HMODULE image) {
    if (image == nullptr) return false;
    auto* base = reinterpret_cast<const uint8_t*>(image);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    auto* at = static_cast<const uint8_t*>(address);
    return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
}

bool IsFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_STACK_OVERFLOW:
            return true;
        default:
            return false;
    }
}

void Landing() {
    ExitThread(kFaulted);
}

// Only faults of the replay's thread in code of ours or the module's: Wine
// handles faults of its own inside its functions.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* e) {
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    void* at = e->ExceptionRecord->ExceptionAddress;
    if (GetCurrentThreadId() != g_worker || !IsFault(code)) return EXCEPTION_CONTINUE_SEARCH;
    if (!Within(at, g_module) && !Within(at, GetModuleHandleA(nullptr))) return EXCEPTION_CONTINUE_SEARCH;
    g_code = code;
    g_address = at;
    CONTEXT* c = e->ContextRecord;
#if defined(__x86_64__)
    c->Rsp = ((c->Rsp - 4096) & ~static_cast<DWORD64>(15)) - 8;  // as if just called
    c->Rip = reinterpret_cast<DWORD64>(&Landing);
#else
    c->Esp = ((c->Esp - 4096) & ~static_cast<DWORD>(15)) - 4;
    c->Eip = reinterpret_cast<DWORD>(&Landing);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The stand-in aborts when the module calls an operation the host does not offer.
void OnAbort(int) {
    if (GetCurrentThreadId() == g_worker) ExitThread(kAborted);
    std::fprintf(stderr, "aborted while %s, step %zu\n", g_doing.c_str(), static_cast<size_t>(g_step));
    std::fflush(stderr);
    std::_Exit(3);
}

// Whatever escapes: at least say which seed and step.
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* e) {
    std::fprintf(stderr, "unhandled exception 0x%08lX at %p while %s, step %zu\n",
                 static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode), e->ExceptionRecord->ExceptionAddress,
                 g_doing.c_str(), static_cast<size_t>(g_step));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

struct Job {
    host::Module* module;
    const Plan* plan;
    const std::vector<Step>* steps;
    std::string scratch;
    Coverage* coverage;
    Failure failure;
};

DWORD WINAPI Worker(void* parameter) {
    Job* job = static_cast<Job*>(parameter);
    job->failure = PlaySteps(*job->module, *job->plan, *job->steps, job->scratch, job->coverage);
    return 0;
}

void InstallOnce() {
    static const bool installed = [] {
        AddVectoredExceptionHandler(1, OnFault);
        SetUnhandledExceptionFilter(OnUnhandled);
        std::signal(SIGABRT, OnAbort);
        return true;
    }();
    (void)installed;
}

}  // namespace

Failure Replay(const Plan& plan, const std::vector<Step>& steps, const std::string& scratch, Coverage* coverage) {
    InstallOnce();
    Failure failure;
    // Loaded afresh for every replay: its module-wide count starts at zero.
    host::Module module(plan.modulePath);
    if (!module.Loaded()) {
        failure.failed = true;
        failure.kind = "module not loaded";
        failure.detail = plan.modulePath;
        return failure;
    }
    g_module = module.Handle();
    g_step = 0;
    g_code = 0;
    Job job{&module, &plan, &steps, scratch, coverage, {}};
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, Worker, &job, CREATE_SUSPENDED, &id);
    g_worker = id;
    ResumeThread(thread);
    const DWORD waited = WaitForSingleObject(thread, kHangMilliseconds);
    DWORD exitCode = 0;
    GetExitCodeThread(thread, &exitCode);
    if (waited != WAIT_OBJECT_0) {
        failure.failed = true;
        failure.step = g_step;
        failure.kind = "hang";
        std::fprintf(stderr, "hang while %s, step %zu\n", g_doing.c_str(), failure.step);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 4);  // a stuck thread cannot be shrunk
    }
    CloseHandle(thread);
    g_worker = 0;
    ClipCursor(nullptr);
    if (exitCode == kFaulted || exitCode == kAborted) {
        failure.failed = true;
        failure.step = g_step;
        char detail[160];
        if (exitCode == kFaulted) {
            const bool inModule = Within(g_address, g_module);
            const uintptr_t offset = reinterpret_cast<uintptr_t>(g_address) -
                                     reinterpret_cast<uintptr_t>(inModule ? g_module : GetModuleHandleA(nullptr));
            failure.kind = "crash";
            std::snprintf(detail, sizeof detail, "exception 0x%08lX in %s at +0x%lX",
                          static_cast<unsigned long>(g_code), inModule ? "the module" : "the host",
                          static_cast<unsigned long>(offset));
        } else {
            failure.kind = "abort";
            std::snprintf(detail, sizeof detail, "the module called an operation the host does not offer");
        }
        failure.detail = detail;
        return failure;
    }
    g_module = nullptr;
    return job.failure;
}

}  // namespace fuzz
