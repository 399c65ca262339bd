// Plays a step list through the stand-in host and checks, after every step,
// what the host can see of the module's bookkeeping.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "tests/fuzz/guard.h"
#include "tests/fuzz/run.h"

using namespace host;
using namespace patches;

namespace fuzz {

namespace {

// The Windows folder the module sees: the run's scratch folder, where the
// players come and go as the steps say.
std::string g_windowsFolder;
// Keeps the contract of GetWindowsDirectoryA: a buffer too small is left alone and the answer is
// the size needed with the terminator, while success answers the length without it. For a folder
// of 9 bytes, a size of 9 returns 10; a size of 10 copies 10 bytes and returns 9.
UINT WINAPI ScratchWindowsDirectory(LPSTR buffer, UINT size) {
    const UINT length = static_cast<UINT>(g_windowsFolder.size());
    if (size <= length) return length + 1;
    std::memcpy(buffer, g_windowsFolder.c_str(), length + 1);
    return length;
}

}  // namespace

const char* const kPlayers[2] = {"play32.exe", "Player.exe"};

bool Same(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

Run::Run(Module& module, const Plan& plan, const std::string& scratch, Coverage* coverage)
    : module_(module), plan_(plan), scratch_(scratch), cov_(*coverage), host_(module),
      heap_(module.Handle()), handles_(module.Handle()),
      windowsFolder_(module.Handle(), "kernel32.dll", "GetWindowsDirectoryA",
                     reinterpret_cast<void*>(ScratchWindowsDirectory)) {
    // These point into host_, a member of the same Run, so Check can read the current counts
    // through them at any step.
    for (int k = 0; k < kHostInterfaceCount; ++k) held_[k] = &host_.callback.CountsOf(k);
    // Players for the version probes: copies of the module file, which
    // has no version resource, so the probe takes and frees its block.
    g_windowsFolder = scratch;
    // The players start out under their ".off" names, which agrees with playersPresent_ starting
    // false. FALSE lets the copy replace one left by an earlier replay.
    for (const char* player : kPlayers) {
        CopyFileA(plan.modulePath.c_str(), (scratch + "\\" + player + ".off").c_str(), FALSE);
    }
    // Files the file methods can find, copy and delete.
    for (const char* name : {"bd1", "fz"}) {
        // CREATE_ALWAYS empties a file that is already there, so contents left by an earlier
        // replay do not carry over.
        HANDLE file = CreateFileA((scratch + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        // Three bytes suit both names: "bd1" has three letters, "fz" has two and its terminator.
        if (file != INVALID_HANDLE_VALUE) WriteFile(file, name, 3, &written, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    // The host's window with its stage, for the stage and timer methods.
    windows_.reset(new HostWindows("Fuzz host"));
}

Run::~Run() {
    windows_.reset();  // their timers go with them
    MSG drain;
    // Drained only after the windows are gone, since a live timer could keep the queue filling.
    // The null window takes messages for any window of this thread.
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Stops at the first failure, so the state it left is neither checked nor torn down. The step
// number is kept twice: g_step for the guard, which reads it when this thread dies, and step_ for
// Expect.
Failure Run::Play(const std::vector<Step>& steps) {
    for (size_t n = 0; n < steps.size() && !failure_.failed; ++n) {
        g_step = n;
        step_ = n;
        Do(steps[n]);
        if (!failure_.failed) Check();
        cov_.steps++;
    }
    if (!failure_.failed) {
        // A failure in the teardown is reported one past the last index: with 40 steps, numbered 0
        // to 39, it reads 40.
        step_ = g_step = steps.size();
        TearDown();
    }
    return failure_;
}

bool Run::Expect(bool ok, const char* kind, const std::string& detail) {
    if (!ok && !failure_.failed) {
        failure_.failed = true;
        failure_.step = step_;
        failure_.kind = kind;
        failure_.detail = detail;
    }
    return ok;
}

std::string Run::Hex(uint32_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08" PRIX32, n);
    return buffer;
}

// One reference is the host's own, and each living script instance adds one unless it was refused
// interface k. With three script instances, one of them made with mask 0x08, interface 3 should
// stand at 3 and the others at 4. Registrar instances add nothing.
int Run::ExpectedHostRefs(int k) const {
    int refs = 1;
    for (const LiveInstance& i : instances_) refs += i.script && !(i.refused & (1u << k)) ? 1 : 0;
    return refs;
}

// An object counts on its owner once for itself and once more for each reference the host holds on
// it. An instance with two objects held 1 and 3 times should stand at 1 + 2 + 4 = 7.
int Run::ExpectedOwnerRefs(const Instance* instance) const {
    int refs = 1;
    for (const LiveObject& o : objects_) refs += o.owner == instance ? static_cast<int>(o.refs) + 1 : 0;
    return refs;
}

void Run::Check() {
    const Status unload = module_.canUnloadNow();
    cov_.canUnloadAnswers[unload == 0 ? 0 : 1]++;
    // Only objects should keep the module loaded: with instances alive but no objects, the
    // expected answer is still 0.
    Expect(unload == (objects_.empty() ? 0 : kObjectsAlive), "DllCanUnloadNow disagrees with the objects alive",
           "answered " + Hex(static_cast<uint32_t>(unload)) + " with " + std::to_string(objects_.size()) +
               " objects alive");
    Expect(host_.allocator.LiveBlocks() == objects_.size(), "allocator blocks differ from the objects alive",
           std::to_string(host_.allocator.LiveBlocks()) + " blocks, " + std::to_string(objects_.size()) +
               " objects");
    Expect(host_.allocator.badFrees == 0, "a block freed that the allocator did not hand out");
    for (const LiveInstance& i : instances_) {
        Expect(i.instance->counts.refs == ExpectedOwnerRefs(i.instance), "instance references off",
               std::to_string(i.instance->counts.refs) + " held, " +
                   std::to_string(ExpectedOwnerRefs(i.instance)) + " expected");
    }
    for (const LiveObject& o : objects_) {
        Expect(ObjectCount(o.object) == o.refs, "object reference count off",
               std::to_string(ObjectCount(o.object)) + ", the host holds " + std::to_string(o.refs));
        Expect(ObjectOwner(o.object) == o.owner->Header(), "object owner changed");
    }
    for (int k = 0; k < kHostInterfaceCount; ++k) {
        Expect(held_[k]->refs == ExpectedHostRefs(k), "host interface references off",
               "interface " + std::to_string(k) + ": " + std::to_string(held_[k]->refs) + " held, " +
                   std::to_string(ExpectedHostRefs(k)) + " expected");
    }
    const Counts& callback = host_.callback.counts;
    Expect(callback.addRefs == 0 && callback.releases == 0, "the callback's own count was touched");
    // Applied() is asked first because an empty log proves nothing unless the patches are in
    // place.
    Expect(heap_.Applied() && g_heap.live.empty() && g_heap.badFrees == 0,
           "process-heap blocks not given back within the step",
           std::to_string(g_heap.live.size()) + " left, " + std::to_string(g_heap.badFrees) + " bad frees");
    Expect(handles_.Applied() && g_handles.Open() == 0 && g_handles.badReleases == 0,
           "a device context or file search left open",
           std::to_string(g_handles.dcs.size()) + " DCs, " + std::to_string(g_handles.searches.size()) +
               " searches, " + std::to_string(g_handles.badReleases) + " bad releases");
    const Counts& registry = host_.registry.counts;
    const Counts& entry = host_.registry.entry.counts;
    Expect(registry.addRefs + registry.releases + entry.addRefs + entry.releases == 0,
           "the registry or its entry was AddRef'd or released");
}

// Target 0 picks the first instance, whatever the number left. The loop ends only because Destroy
// either removes an instance or records a failure.
void Run::TearDown() {
    while (!instances_.empty() && !failure_.failed) {
        Step s;
        s.target = 0;
        s.word = static_cast<uint32_t>(instances_.size());
        Destroy(s);
    }
    if (failure_.failed) return;
    // With no instance left, this also requires each host interface to be back at its single
    // starting reference.
    Check();
    Expect(host_.allocator.LiveBlocks() == 0, "allocator blocks left at the end");
    Expect(module_.canUnloadNow() == 0, "DllCanUnloadNow refuses at the end");
}

Failure PlaySteps(Module& module, const Plan& plan, const std::vector<Step>& steps, const std::string& scratch,
                  Coverage* coverage) {
    Run run(module, plan, scratch, coverage);
    return run.Play(steps);
}

}  // namespace fuzz
