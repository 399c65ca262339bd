/*
 * Compares a module's class information, read as raw bytes, with a fixed table of five expected
 * rows and gives the index of the first that differs.
 */
#include "tests/fuzz/class_info.h"

#include <cstdint>
#include <cstring>

#include "host/objects.h"

namespace fuzz {

using namespace host;

int WrongClassInfoRow(const void* block) {
    struct Row {
        const GUID* classId;
        const GUID* interfaceId;
    };
    static const Row kRows[] = {{&kRegistrarClassId, &kClassFactoryId}, {&kRegistrarClassId, &kRegisterInterfaceId},
                                {&kScriptClassId, &kClassFactoryId},    {&kScriptClassId, &kScriptInterfaceId},
                                {&kNullId, &kNullId}};
    const uint8_t* rows = static_cast<const uint8_t*>(block);
    for (size_t k = 0; k < 5; ++k) {
        const uint8_t* row = rows + 40 * k;
        // Class ID at byte 0, its version at 16, interface ID at 20, its version at 36; copied out
        // because the block need not be aligned.
        uint32_t versions[2];
        std::memcpy(&versions[0], row + 16, 4);
        std::memcpy(&versions[1], row + 36, 4);
        // Row 4, the terminator, is judged by its two null IDs alone.
        if (!(std::memcmp(row, kRows[k].classId, 16) == 0 && std::memcmp(row + 20, kRows[k].interfaceId, 16) == 0 &&
              (k == 4 || (versions[0] == 1 && versions[1] == 1)))) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace fuzz
