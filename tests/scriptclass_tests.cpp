// The script class: the seven host interfaces its instance asks for when it
// is made, and gives back when it is destroyed, through the built module file.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/module_under_test.h"
#include "host/standin.h"

using namespace host;

namespace {

constexpr size_t kScriptData = 6;  // first word of a script instance's own data

}  // namespace

TEST_CASE("the script instance obtains its seven host interfaces and releases them again") {
    struct Case {
        std::string name;
        std::vector<int> refused;
    };
    const Case cases[] = {
        {"all offered", {}},
        {"only HostValues refused", {3}},
        {"the last of each group refused", {2, 4, 6}},
        {"all seven refused", {0, 1, 2, 3, 4, 5, 6}},
    };
    // The seven words of the instance's own data, and nothing else, are the hooks' to write.
    const std::vector<size_t> ownWords = {6, 7, 8, 9, 10, 11, 12};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Fixture f;
        for (int k : c.refused) f.host.callback.Refuse(kHostInterfaceIds[k]);
        Status status = -1;
        Instance* instance = f.host.Create(kScriptClassId, &status);
        REQUIRE(instance != nullptr);
        CHECK(status == 0);
        CHECK(instance->size == 14 * kWord);
        CHECK(ChangedWords(instance->asFilled, instance->Bytes()) == ownWords);

        // Every query is made, whatever came before, in the order of the words,
        // each answered straight into its word.
        const std::vector<Callback::Asked>& asked = f.host.callback.asked;
        REQUIRE(asked.size() == 7);
        std::vector<const void*> expectedReleases;
        for (int k = 0; k < 7; ++k) {
            CAPTURE(k);
            const bool refused = std::find(c.refused.begin(), c.refused.end(), k) != c.refused.end();
            CHECK(std::memcmp(&asked[k].iid, &kHostInterfaceIds[k], sizeof(GUID)) == 0);
            CHECK(asked[k].out == reinterpret_cast<void**>(instance->memory) + kScriptData + k);
            void* offered = f.host.callback.offered[k];
            CHECK(instance->Word(kScriptData + k) == (refused ? nullptr : offered));
            CHECK(f.host.callback.CountsOf(k).refs == (refused ? 1 : 2));
            if (!refused) expectedReleases.push_back(offered);
        }

        // The destroy hook releases exactly the words that are not null, in
        // the words' order, and leaves all seven null.
        f.host.Destroy(instance);
        CHECK(f.host.callback.released == expectedReleases);
        CHECK(ChangedWords(instance->asFilled, instance->afterDestroy) == ownWords);
        for (size_t k = 0; k < 7; ++k) {
            const std::vector<uint8_t> null(kWord, 0);
            CHECK(std::memcmp(&instance->afterDestroy[(kScriptData + k) * kWord], null.data(), kWord) == 0);
        }
        for (int k = 0; k < 7; ++k) CHECK(f.host.callback.CountsOf(k).refs == 1);
    }
}
