// xtrarun's command line: options first, in any order, then the module and
// the call; each misuse named in one line.
#include <doctest.h>

#include <string>
#include <vector>

#include "tools/options.h"

TEST_CASE("options come first, in any order, and each misuse is named") {
    using Words = std::vector<std::string>;
    // An empty problem means the command line is accepted. The other fields are checked for
    // refused lines too, so they also fix what the parser has stored by the time it reports a
    // misuse.
    struct Case {
        const char* name;
        Words args;
        std::string problem;
        bool stage, repl, table;
        // The method name followed by its arguments, all kept as text; the module is not part of
        // it.
        Words call;
    };
    // The method name, not the module, ends the options: "m.x32 --stage" sets stage, while in
    // "m.x32 GetOSVersion --stage" the last word stays in call, stage remains false and the line
    // is refused. "--help" is accepted without a module, unlike an empty line.
    const Case cases[] = {
        {"options before the module", {"--stage", "--repl", "m.x32"}, "", true, true, false, {}},
        {"options after the module", {"m.x32", "--repl", "--stage"}, "", true, true, false, {}},
        {"a call with its arguments", {"--stage", "m.x32", "SetTimer", "3", "10"}, "", true, false, false,
         {"SetTimer", "3", "10"}},
        {"--table", {"m.x32", "--table"}, "", false, false, true, {}},
        {"--help alone", {"--help"}, "", false, false, false, {}},
        {"no arguments", {}, "no module given", false, false, false, {}},
        {"unknown option", {"m.x32", "--bogus"}, "unknown option '--bogus'", false, false, false, {}},
        {"a call and --repl", {"m.x32", "--repl", "GetOSVersion"},
         "--repl reads its calls from standard input: drop 'GetOSVersion' or --repl", false, true, false,
         {"GetOSVersion"}},
        {"--table and a call", {"m.x32", "--table", "GetOSVersion"},
         "--table calls no method: drop 'GetOSVersion' or --table", false, false, true, {"GetOSVersion"}},
        {"--table with --stage", {"m.x32", "--stage", "--table"},
         "--table calls no method, so it has no use for --stage", true, false, true, {}},
        {"--table with --repl", {"m.x32", "--repl", "--table"},
         "--table and --repl are two ways of running: give one", false, true, true, {}},
        {"no call", {"m.x32", "--stage"}, "no method given: name one, or give --table or --repl", true, false,
         false, {}},
        {"an option after the method", {"m.x32", "GetOSVersion", "--stage"},
         "'--stage' comes after the method, where it would be an argument: options come first, as in "
         "xtrarun MODULE --stage GetOSVersion ...",
         false, false, false, {"GetOSVersion", "--stage"}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        // Made anew for each case, since the flags expected to be false rely on their initial
        // values.
        xtrarun::Options options;
        CHECK(xtrarun::ParseOptions(c.args, &options) == c.problem);
        CHECK(options.stage == c.stage);
        CHECK(options.repl == c.repl);
        CHECK(options.table == c.table);
        CHECK(options.call == c.call);
        // The emptiness test comes first because args[0] does not exist for an empty line. Every
        // case that passes both tests names the same module, whether before or after its options.
        if (!c.args.empty() && c.args[0] != "--help") CHECK(options.module == "m.x32");
    }
}
