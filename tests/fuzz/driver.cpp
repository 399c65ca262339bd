// Shrinking a failing list, the coverage report, and the graphics-driver check.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/guard.h"
#include "tests/test_files.h"

namespace fuzz {

// Works greedily: it cuts a piece out, replays the rest, and keeps the shorter list only if that
// still fails. `steps` and `*last` change together, so the caller gets the failure that belongs to
// the returned list, even when the budget ends the search early.
std::vector<Step> Shrink(const Plan& plan, std::vector<Step> steps, const Failure& failure,
                         const std::string& scratchRoot, Failure* last) {
    *last = failure;
    // A failure at step 4 of 10 keeps steps 0 to 4. One found by the final checks has the step
    // count as its index, so nothing is cut.
    if (failure.step + 1 < steps.size()) steps.resize(failure.step + 1);
    const DWORD started = GetTickCount();
    int replays = 0;
    // Only the kind has to match, since the failing index moves as steps go. Without that test the
    // search could drift to a different failure. Each replay gets a newly numbered folder, so
    // files left by one candidate cannot affect the next.
    auto stillFails = [&](const std::vector<Step>& candidate, Failure* found) {
        const std::string scratch = scratchRoot + "\\s" + std::to_string(++replays);
        CreateDirectoryA(scratch.c_str(), nullptr);
        Coverage ignored;
        *found = Replay(plan, candidate, scratch, &ignored);
        RemoveTree(scratch);
        return found->failed && found->kind == failure.kind;
    };
    // Drop halves, then quarters, ... down to single steps, within a budget.
    // Single steps are tried again while that still removes any: a step
    // kept earlier may have become removable once later ones went.
    size_t chunk = std::max<size_t>(steps.size() / 2, 1);
    for (;;) {
        bool removed = false;
        for (size_t start = 0; start < steps.size() && steps.size() > 1;) {
            // Checked before each replay, so one already running may pass the two minutes. The
            // unsigned difference stays right when the tick count wraps to zero.
            if (replays >= 600 || GetTickCount() - started > 120000) return steps;
            std::vector<Step> candidate(steps.begin(), steps.begin() + start);
            // The last piece may be short: with 7 steps and a chunk of 3, the piece at 6 ends at
            // 7.
            const size_t end = std::min(start + chunk, steps.size());
            candidate.insert(candidate.end(), steps.begin() + end, steps.end());
            Failure found;
            // The candidate is empty when one piece covers the whole list; it is then passed over
            // without a replay.
            if (!candidate.empty() && stillFails(candidate, &found)) {
                // The shorter list may fail before its end, which makes the steps after that point
                // needless too.
                if (found.step + 1 < candidate.size()) candidate.resize(found.step + 1);
                steps = candidate;
                *last = found;
                removed = true;
            } else {
                // Moves on only when the piece had to stay. After a removal the later steps have
                // slid down to `start`, so the same position is tried again.
                start += chunk;
            }
        }
        if (chunk > 1) {
            chunk /= 2;
        } else if (!removed) {
            break;
        }
    }
    return steps;
}

// Counters add up while flags are joined with OR, so a pattern reached by several runs counts once
// in the report. A new field has to be added here as well, or merging loses it.
void Coverage::Add(const Coverage& o) {
    steps += o.steps;
    for (int k = 0; k < 18; ++k) {
        calls[k] += o.calls[k];
        handled[k] += o.handled[k];
    }
    for (int k = 0; k < 128; ++k) {
        creationMasks[k] = creationMasks[k] || o.creationMasks[k];
        callMasks[k] = callMasks[k] || o.callMasks[k];
    }
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 5; ++b) interfacePairs[a][b] = interfacePairs[a][b] || o.interfacePairs[a][b];
    }
    callRefusedValues += o.callRefusedValues;
    nullValuesWord += o.nullValuesWord;
    allocationFailures += o.allocationFailures;
    addEntryFailures += o.addEntryFailures;
    putValueFailures += o.putValueFailures;
    unconvertible += o.unconvertible;
    limits += o.limits;
    longTexts += o.longTexts;
    emptyTexts += o.emptyTexts;
    doubleByteTexts += o.doubleByteTexts;
    halfCharacterTexts += o.halfCharacterTexts;
    unterminated += o.unterminated;
    canUnloadAnswers[0] += o.canUnloadAnswers[0];
    canUnloadAnswers[1] += o.canUnloadAnswers[1];
}

std::string Coverage::Report(double seconds) const {
    auto count = [](const bool* flags, int n) {
        int seen = 0;
        for (int k = 0; k < n; ++k) seen += flags[k] ? 1 : 0;
        return seen;
    };
    char line[256];
    std::string text;
    // A run with no measured time prints a rate of 0 instead of dividing by zero.
    std::snprintf(line, sizeof line, "steps %llu in %.1f s: %.0f steps/s\n", static_cast<unsigned long long>(steps),
                  seconds, seconds > 0 ? static_cast<double>(steps) / seconds : 0.0);
    text += line;
    text += "selectors (calls/ran a method):";
    for (int k = 0; k < 18; ++k) {
        // Slots 0 to 16 print their own number; slot 17 prints as ">16".
        std::snprintf(line, sizeof line, " %s%d:%llu/%llu", k == 17 ? ">" : "", k == 17 ? 16 : k,
                      static_cast<unsigned long long>(calls[k]), static_cast<unsigned long long>(handled[k]));
        text += line;
    }
    std::snprintf(line, sizeof line,
                  "\nrefusal patterns: %d of 128 at creation, %d of 128 at call time; calls without HostValues %llu, "
                  "with a null HostValues word %llu\n",
                  count(creationMasks, 128), count(callMasks, 128), static_cast<unsigned long long>(callRefusedValues),
                  static_cast<unsigned long long>(nullValuesWord));
    text += line;
    // The 5 by 5 flags lie in one block, so they are counted as 25 in a row: pair [2][3] is flag
    // 13.
    std::snprintf(line, sizeof line,
                  "allocator failures %llu; AddEntry failures %llu, PutValue failures %llu; class/interface pairs %d "
                  "of 25\n",
                  static_cast<unsigned long long>(allocationFailures),
                  static_cast<unsigned long long>(addEntryFailures),
                  static_cast<unsigned long long>(putValueFailures), count(&interfacePairs[0][0], 25));
    text += line;
    std::snprintf(line, sizeof line,
                  "arguments: unconvertible %llu, integer limits %llu, empty texts %llu, over 255 bytes %llu, "
                  "double-byte %llu, file calls with half a character %llu, unterminated calls %llu; "
                  "DllCanUnloadNow 0:%llu alive:%llu\n",
                  static_cast<unsigned long long>(unconvertible), static_cast<unsigned long long>(limits),
                  static_cast<unsigned long long>(emptyTexts), static_cast<unsigned long long>(longTexts),
                  static_cast<unsigned long long>(doubleByteTexts),
                  static_cast<unsigned long long>(halfCharacterTexts), static_cast<unsigned long long>(unterminated),
                  static_cast<unsigned long long>(canUnloadAnswers[0]),
                  static_cast<unsigned long long>(canUnloadAnswers[1]));
    text += line;
    return text;
}

// Answers true only on a positive match; a missing key, a failed read or a value of another type
// all give false.
bool NullGraphicsDriver() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char value[32] = {};
    // The byte held back stays zero, which ends the text even if the registry stored it without a
    // terminator. A value too long for the other 31 makes the read fail.
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    const LONG read = RegQueryValueExA(key, "Graphics", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    // Case is ignored, but the whole value must match, so a list that merely contains "null" does
    // not count.
    return read == ERROR_SUCCESS && type == REG_SZ && lstrcmpiA(value, "null") == 0;
}

}  // namespace fuzz
