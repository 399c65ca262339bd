/*
 * Implements the function table at the head of each instance, and the comparison of instance
 * snapshots. The table's functions receive the instance's memory, reach the Instance record
 * through word 1 and keep their counts there. A count that falls to zero frees nothing: the memory
 * stays until the host destroys the instance.
 */
#include "host/instances.h"

#include <cstring>

#include "host/table.h"

namespace host {
namespace {

using namespace table;

Instance* StateOf(void* instance) {
    return static_cast<Instance*>(reinterpret_cast<void**>(instance)[1]);
}
// Gives the answer and status preset on the record, whatever the IID, and adds no reference.
Status HOST_CALL InstanceQuery(void* self, const GUID* iid, void** out) {
    Instance* st = StateOf(self);
    st->counts.queries++;
    st->lastQuery = iid;
    st->lastQueryOut = out;
    *out = st->queryAnswer;
    return st->queryStatus;
}
uint32_t HOST_CALL InstanceAddRef(void* self) {
    Instance* st = StateOf(self);
    st->counts.addRefs++;
    return static_cast<uint32_t>(++st->counts.refs);
}
uint32_t HOST_CALL InstanceRelease(void* self) {
    Instance* st = StateOf(self);
    // Fixes the order of frees and releases: an entry of 3 means three Free calls came before this
    // Release.
    st->freedAtRelease.push_back(st->allocator->freed.size());
    st->counts.releases++;
    return static_cast<uint32_t>(--st->counts.refs);
}
const void* const kInstanceTable[] = {Entry(InstanceQuery), Entry(InstanceAddRef), Entry(InstanceRelease),
                                      Entry(Unexpected)};

}  // namespace

std::vector<size_t> ChangedWords(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    std::vector<size_t> changed;
    const size_t size = before.size() > after.size() ? before.size() : after.size();
    for (size_t word = 0; word * kWord < size; ++word) {
        for (size_t k = word * kWord; k < (word + 1) * kWord && k < size; ++k) {
            // A byte that only one snapshot has counts as changed. With 4-byte words, a difference
            // at byte 9 reports word 2, and the break keeps it from being listed twice.
            if (k >= before.size() || k >= after.size() || before[k] != after[k]) {
                changed.push_back(word);
                break;
            }
        }
    }
    return changed;
}

const void* const* InstanceTable() {
    return kInstanceTable;
}

}  // namespace host
