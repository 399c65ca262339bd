// The script class: the seven host interfaces its instance asks for when it
// is made, and gives back when it is destroyed, through the built module file.
#include <doctest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/module_under_test.h"
#include "host/interfaces.h"
#include "host/standin.h"

using namespace host;

TEST_CASE("the script instance obtains its seven host interfaces and releases them again") {
    struct Case {
        std::string name;
        std::vector<int> refused;
    };
    std::vector<int> all;
    for (int k = 0; k < kHostInterfaceCount; ++k) all.push_back(k);
    const Case cases[] = {
        {"all offered", {}},
        {"only HostValues refused", {kValuesInterface}},
        {"the last of each group refused", {kHeldThird, kHeldFourth, kHeldSixth}},
        {"all seven refused", all},
    };
    // The seven words of the instance's own data, and nothing else, are the hooks' to write.
    std::vector<size_t> ownWords;
    for (int k = 0; k < kHostInterfaceCount; ++k) ownWords.push_back(kHeaderWords + k);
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
        REQUIRE(asked.size() == static_cast<size_t>(kHostInterfaceCount));
        std::vector<const void*> expectedReleases;
        for (int k = 0; k < kHostInterfaceCount; ++k) {
            CAPTURE(k);
            const bool refused = std::find(c.refused.begin(), c.refused.end(), k) != c.refused.end();
            CHECK(std::memcmp(&asked[k].iid, &kHostInterfaceIds[k], sizeof(GUID)) == 0);
            CHECK(asked[k].out == reinterpret_cast<void**>(instance->memory) + kHeaderWords + k);
            void* offered = f.host.callback.offered[k];
            CHECK(instance->Word(kHeaderWords + k) == (refused ? nullptr : offered));
            CHECK(f.host.callback.CountsOf(k).refs == (refused ? 1 : 2));
            if (!refused) expectedReleases.push_back(offered);
        }

        // The destroy hook releases exactly the words that are not null, in
        // the words' order, and leaves all seven null.
        f.host.Destroy(instance);
        CHECK(f.host.callback.released == expectedReleases);
        CHECK(ChangedWords(instance->asFilled, instance->afterDestroy) == ownWords);
        for (int k = 0; k < kHostInterfaceCount; ++k) {
            const std::vector<uint8_t> null(kWord, 0);
            CHECK(std::memcmp(&instance->afterDestroy[(kHeaderWords + k) * kWord], null.data(), kWord) == 0);
        }
        for (int k = 0; k < kHostInterfaceCount; ++k) CHECK(f.host.callback.CountsOf(k).refs == 1);
    }
}
