// One replay of a step list through the stand-in host: what is alive, the
// steps that act on it (actions.cpp), and the invariants checked after each
// of them (replay.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz.h"
#include "tests/handlelog.h"
#include "tests/heaplog.h"
#include "tests/iat.h"

namespace fuzz {

struct LiveInstance {
    host::Instance* instance;
    bool script;
    uint8_t refused;  // host interfaces refused when it was made
};

struct LiveObject {
    void* object;
    host::Instance* owner;
    bool script;     // a ScriptInterface, else a RegisterInterface
    uint32_t refs;   // references the host holds
};

bool Same(const GUID& a, const GUID& b);

// The players the version probes look for in the run's scratch folder, which
// the module takes for the Windows folder; away, each has ".off" appended.
extern const char* const kPlayers[2];

class Run {
public:
    Run(host::Module& module, const Plan& plan, const std::string& scratch, Coverage* coverage);
    ~Run();
    Failure Play(const std::vector<Step>& steps);

private:
    // ---------------------------------------------------------------- invariants (replay.cpp)

    // Records the first broken invariant; later ones follow from it.
    bool Expect(bool ok, const char* kind, const std::string& detail = "");
    static std::string Hex(uint32_t n);
    int ExpectedHostRefs(int k) const;
    int ExpectedOwnerRefs(const host::Instance* instance) const;
    void Check();
    // The host gives everything back; nothing of the module may be left.
    void TearDown();

    // ---------------------------------------------------------------- steps (actions.cpp)

    void Do(const Step& s);
    void Refuse(uint8_t mask);
    void Create(bool script, uint8_t mask);
    bool ReleaseChecked(std::vector<LiveObject>::iterator it);
    void Destroy(const Step& s);
    const GUID* ClassOf(uint8_t choice, bool script) const;
    const GUID* InterfaceOf(uint8_t choice, bool script) const;
    void GetInterface(const Step& s);
    void QueryInterface(const Step& s);
    void AddRef(const Step& s);
    void Release(const Step& s);
    // The method a selector runs: "new" runs none.
    const host::MethodDecl* Declared(uint32_t selector) const;
    void Call(const Step& s);
    void Register(const Step& s);
    void ClassInfo(const Step& s);
    void ClassForm(const Step& s);
    // The hooks of one class's form are always the same pair, and never the other class's:
    // what each pair does to an instance is checked where instances are made and destroyed.
    void NoteForm(bool script, const host::ClassForm& form);
    void ClassObject(const Step& s);

    // A script instance's host interface words.
    const std::vector<size_t> kOwnWords = [] {
        std::vector<size_t> words;
        for (int k = 0; k < host::kHostInterfaceCount; ++k) words.push_back(host::kHeaderWords + k);
        return words;
    }();

    host::Module& module_;
    const Plan& plan_;
    std::string scratch_;
    Coverage& cov_;
    host::Host host_;
    patches::HeapPatches heap_;
    patches::HandlePatches handles_;
    patches::ImportPatch windowsFolder_;
    host::ClassForm forms_[2];  // as first seen: registrar, script
    bool playersPresent_ = false;
    host::Counts* held_[host::kHostInterfaceCount];
    std::unique_ptr<host::HostWindows> windows_;
    std::vector<LiveInstance> instances_;
    std::vector<LiveObject> objects_;
    Failure failure_;
    size_t step_ = 0;
};

}  // namespace fuzz
