// The command-line host, run in-process against the built module.
#include <doctest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "methodtable.h"
#include "standin.h"
#include "xtrarun.h"

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunWith(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int code = xtrarun::Run(args, in, out, err);
    return {code, out.str(), err.str()};
}

std::string Module() {
    return host::ModulePath();
}

}  // namespace

TEST_CASE("the table is read from what the module registers") {
    Outcome table = RunWith({Module(), "--table"});
    REQUIRE(table.code == 0);
    CHECK(table.out.size() == 958);
    CHECK(table.out.rfind("xtra Widget\nnew object me\n", 0) == 0);

    std::vector<host::MethodDecl> methods = host::ParseTable(table.out);
    REQUIRE(methods.size() == 17);
    struct Case {
        unsigned selector;
        const char* name;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {0, "new", {}},
        {1, "ChangeDisplaySettings", {"int", "int", "int"}},
        {4, "CopyFile", {"string", "string"}},
        {12, "CheckOSWinNT", {}},
        {16, "WaitTimer", {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(methods[c.selector].name == c.name);
        CHECK(methods[c.selector].selector == c.selector);
        CHECK(methods[c.selector].types == c.types);
    }
}

TEST_CASE("bad input gets one clear line and a non-zero exit") {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string textFile = std::string(temp) + "xtrarun-not-a-module.txt";
    std::ofstream(textFile) << "plain text\n";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no arguments", {}, 2, "usage: xtrarun"},
        {"unknown method", {Module(), "NoSuchMethod"}, 2, "xtrarun: unknown method 'NoSuchMethod'\n"},
        {"too few arguments", {Module(), "SetTimer", "7"}, 2,
         "xtrarun: SetTimer takes 2 arguments (int id, int ticks), 1 given\n"},
        {"too many arguments", {Module(), "GetOSVersion", "1"}, 2, "xtrarun: GetOSVersion takes 0 arguments, 1 given\n"},
        {"not an integer", {Module(), "SetTimer", "7", "abc"}, 2,
         "xtrarun: argument 2 of SetTimer (ticks) must be an integer, not 'abc'\n"},
        {"integer out of range", {Module(), "KillTimer", "4294967296"}, 2,
         "xtrarun: argument 1 of KillTimer (id) must be an integer, not '4294967296'\n"},
        {"unknown option", {Module(), "--bogus"}, 2, "xtrarun: unknown option '--bogus'\n"},
        {"missing module file", {"C:\\no such folder\\WIDGET.x32", "--table"}, 1,
         "xtrarun: cannot load 'C:\\no such folder\\WIDGET.x32' as a module\n"},
        {"not a DLL", {textFile, "--table"}, 1, "as a module\n"},
        {"a DLL with other exports", {"kernel32.dll", "--table"}, 1,
         "xtrarun: 'kernel32.dll' is not a scripting extension: it does not export DllGetClassForm\n"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Outcome o = RunWith(c.args);
        CHECK(o.code == c.code);
        CHECK(o.out.empty());
        CHECK(o.err.find(c.message) != std::string::npos);
    }
    DeleteFileA(textFile.c_str());
}

TEST_CASE("splitting a call line") {
    CHECK(xtrarun::SplitLine("CopyFile \"C:\\a b.txt\" C:\\c.txt") ==
          std::vector<std::string>{"CopyFile", "C:\\a b.txt", "C:\\c.txt"});
    CHECK(xtrarun::SplitLine("  SetTimer\t7  500 \r") == std::vector<std::string>{"SetTimer", "7", "500"});
    CHECK(xtrarun::SplitLine("CheckFile \"\"") == std::vector<std::string>{"CheckFile", ""});
}

TEST_CASE("calls by name print as the script sees them, one per line in --repl") {
    Outcome one = RunWith({Module(), "getosversion"});  // names ignore case
    CHECK(one.code == 0);
    CHECK(one.err.empty());
    REQUIRE(one.out.size() > 2);
    CHECK(one.out.front() == '"');  // a text, quoted
    CHECK(one.out.substr(one.out.size() - 2) == "\"\n");

    // Errors are reported and the session goes on; "quit" ends it.
    Outcome repl = RunWith({Module(), "--repl"}, "GetOSVersion\nNoSuch 1\n\nCheckOSWinNT\nquit\nGetOSVersion\n");
    CHECK(repl.code == 2);
    CHECK(repl.out == one.out + "1\n");  // Wine reports an NT platform
    CHECK(repl.err == "xtrarun: unknown method 'NoSuch'\n");
}
