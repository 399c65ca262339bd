// Seeded host-behaviour fuzzing of the built module. FUZZ_SEEDS ("first-last"
// or one number) and FUZZ_STEPS (steps per seed) size the run; a failure
// prints its seed and the shortest step list found.
#include <doctest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/guard.h"
#include "tests/test_files.h"

namespace {

// Base 0 lets the text pick its notation: 500 and 0x1F4 are the same number, and 010 is octal, so
// 8. A text without digits gives 0; the fallback is for an unset or empty variable.
unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 0) : fallback;
}

// Unset or empty gives seeds 1 to 8. "3-9" gives 3 to 9 and "5" gives 5 alone, since both ends
// take the first number before a dash is looked for. With the first above the last, the caller's
// loop runs no seed.
void SeedRange(unsigned long* first, unsigned long* last) {
    *first = 1;
    *last = 8;
    const char* text = std::getenv("FUZZ_SEEDS");
    if (text == nullptr || *text == '\0') return;
    char* end = nullptr;
    *first = *last = std::strtoul(text, &end, 0);
    if (*end == '-') *last = std::strtoul(end + 1, nullptr, 0);
}

}  // namespace

TEST_CASE("fuzz: any host behaviour the module allows keeps the host's invariants") {
    fuzz::Plan plan;
    plan.modulePath = host::ModulePath();
    {
        // Learnt from the module, as the host does; unloaded again before the runs.
        host::Module module(plan.modulePath);
        REQUIRE_MESSAGE(module.Loaded(), "cannot load " << plan.modulePath);
        std::string table;
        REQUIRE(host::RegisterModule(module, &table) == host::Registration::Done);
        plan.methods = host::ParseTable(table);
        // A table that gains or loses a method stops the test here, before a seed is run against
        // it.
        REQUIRE(plan.methods.size() == 17);
    }
    plan.screen = fuzz::NullGraphicsDriver();
    if (!plan.screen) std::printf("not on the null graphics driver: display and cursor methods are left out\n");

    unsigned long first = 0;
    unsigned long last = 0;
    SeedRange(&first, &last);
    const size_t steps = EnvNumber("FUZZ_STEPS", 500);
    fuzz::Coverage total;
    const DWORD started = GetTickCount();
    for (unsigned long seed = first; seed <= last; ++seed) {
        fuzz::g_doing = "running seed " + std::to_string(seed);
        Folder scratch;
        // The whole list is made before a step runs, so that after a failure Shrink starts from
        // the very list Replay ran.
        const std::vector<fuzz::Step> list = fuzz::Generate(static_cast<uint32_t>(seed), steps, plan);
        fuzz::Coverage coverage;
        const fuzz::Failure failure = fuzz::Replay(plan, list, scratch.path, &coverage);
        total.Add(coverage);
        if (!failure.failed) continue;

        std::printf("FUZZ FAILURE: seed %lu, step %zu of %zu: %s (%s)\n", seed, failure.step, list.size(),
                    failure.kind.c_str(), failure.detail.c_str());
        // Flushed before shrinking, so that the seed is already printed if a step run again ends
        // the process.
        std::fflush(stdout);
        fuzz::g_doing = "shrinking seed " + std::to_string(seed);
        fuzz::Failure shrunk;
        const std::vector<fuzz::Step> shortest = fuzz::Shrink(plan, list, failure, scratch.path, &shrunk);
        std::printf("shortest list found, %zu steps, failing at step %zu: %s (%s)\n", shortest.size(), shrunk.step,
                    shrunk.kind.c_str(), shrunk.detail.c_str());
        for (size_t k = 0; k < shortest.size(); ++k) {
            std::printf("  %zu. %s\n", k, fuzz::Describe(shortest[k], plan).c_str());
        }
        std::fflush(stdout);
        // FAIL ends the test case: the first failing seed is the last one run, and the summary
        // below is not printed.
        FAIL("seed " << seed << ": " << failure.kind);
        break;
    }
    std::printf("seeds %lu-%lu, %zu steps each\n%s", first, last, steps,
                total.Report((GetTickCount() - started) / 1000.0).c_str());
    std::fflush(stdout);
}
