// Seeded host-behaviour fuzzing: a seed makes a list of host steps, a replay
// plays them against a freshly loaded module through the stand-in host and
// checks the host-side invariants after every step. Steps are plain data and
// name their targets by position among what is alive, so any sub-list of a
// failing list is still a list that can be played: that is what shrinks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/methodtable.h"
#include "host/standin.h"

namespace fuzz {

enum class Op : uint8_t {
    CreateRegistrar,
    CreateScript,   // refusing the interfaces in `mask`
    Destroy,        // releases what the host still holds on its objects, then destroys
    GetInterface,   // class and interface by choice; the allocation may fail
    QueryInterface,
    AddRef,
    Release,
    Call,           // refusing the interfaces in `mask` at call time
    Register,
    ClassInfo,
    ClassForm,
    ClassObject,
    CanUnload,
};

// One argument value as the host passes it.
struct Arg {
    enum Kind : uint8_t { Integer, Text, Junk } kind = Integer;
    int32_t integer = 0;
    std::string text;
};

struct Step {
    Op op = Op::CanUnload;
    uint32_t target = 0;   // position among the live candidates, taken modulo their number
    uint8_t mask = 0;      // host interfaces refused, by position
    bool failAllocation = false;
    uint8_t classChoice = 0;      // own, other, null, class factory, unknown
    uint8_t interfaceChoice = 0;  // own, other, class factory, unknown, HostValues
    uint32_t selector = 0;
    std::vector<Arg> args;        // declared arguments first; "me" is added
    bool unterminated = false;    // the host fills GetString's buffer with no terminator
    host::Status first = 0;       // AddEntry's status; the owner's QueryInterface status
    host::Status second = 0;      // PutValue's status
    uint32_t word = 0;            // registration context; release order at Destroy; players at Call
};

// What a run is played with, the same for every seed.
struct Plan {
    std::vector<host::MethodDecl> methods;  // as the module registers them
    bool screen = false;                    // display and cursor methods may run
    std::string modulePath;
};

// How much of the host's behaviour the runs reached.
struct Coverage {
    uint64_t steps = 0;
    uint64_t calls[18] = {};    // by selector; 17 stands for every selector above 16
    uint64_t handled[18] = {};  // calls that ran a method
    bool creationMasks[128] = {};
    bool callMasks[128] = {};
    uint64_t callRefusedValues = 0;   // calls made with HostValues refused
    uint64_t nullValuesWord = 0;      // calls on an instance made without HostValues, granted now
    uint64_t allocationFailures = 0;
    uint64_t addEntryFailures = 0;
    uint64_t putValueFailures = 0;
    bool interfacePairs[5][5] = {};
    uint64_t unconvertible = 0;  // arguments of the wrong kind or no value at all
    uint64_t limits = 0;         // integers at the 32-bit limits
    uint64_t longTexts = 0;      // over 255 bytes
    uint64_t emptyTexts = 0;
    uint64_t doubleByteTexts = 0;
    uint64_t halfCharacterTexts = 0;  // file method texts read ending in a first byte alone
    uint64_t unterminated = 0;
    uint64_t canUnloadAnswers[2] = {};  // 0, objects alive

    void Add(const Coverage& other);
    std::string Report(double seconds) const;
};

struct Failure {
    bool failed = false;
    size_t step = 0;     // index of the failing step; the step count for the final checks
    std::string kind;    // which invariant; shrinking keeps it
    std::string detail;
};

std::vector<Step> Generate(uint32_t seed, size_t count, const Plan& plan);
std::string Describe(const Step& step, const Plan& plan);

// Plays the steps against a freshly loaded module on a thread of its own, so
// that a fault in the module ends that thread with a report, not the program.
// `scratch` is an empty folder that file methods may use.
Failure Replay(const Plan& plan, const std::vector<Step>& steps, const std::string& scratch, Coverage* coverage);

// The shortest failing list found by dropping halves, quarters, ... of it.
std::vector<Step> Shrink(const Plan& plan, std::vector<Step> steps, const Failure& failure,
                         const std::string& scratchRoot, Failure* last);

// True when the lane's Wine draws with its null driver, where display and
// cursor methods change nothing outside the process.
bool NullGraphicsDriver();

}  // namespace fuzz
