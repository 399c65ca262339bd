// The command-line host, run in-process against the built module.
#include <doctest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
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

Outcome RunWith(std::vector<std::string> args, const std::string& input = "", bool interactive = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int code = xtrarun::Run(args, in, out, err, interactive);
    return {code, out.str(), err.str()};
}

std::string Module() {
    return host::ModulePath();
}

// A copy of the module whose header names the other lane's processor.
std::string OtherMachineCopy() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string copy = std::string(temp) + "xtrarun-other-machine.x32";
    std::ifstream source(host::WindowsPath(Module()), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    REQUIRE(bytes.size() > 0x200);
    uint32_t pe = 0;
    std::memcpy(&pe, bytes.data() + 0x3C, sizeof pe);
    const uint16_t other = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
    std::memcpy(&bytes[pe + 4], &other, sizeof other);
    std::ofstream(copy, std::ios::binary) << bytes;
    return copy;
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
    const std::string otherMachine = OtherMachineCopy();
    const std::string longPath = "C:\\" + std::string(300, 'a');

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
        {"a call and --repl", {Module(), "--repl", "GetOSVersion"}, 2, "usage: xtrarun"},
        {"--table with --stage", {Module(), "--stage", "--table"}, 2, "usage: xtrarun"},
        {"no call", {Module(), "--stage"}, 2, "usage: xtrarun"},
        {"WaitTimer without a stage", {Module(), "WaitTimer"}, 2,
         "xtrarun: WaitTimer waits for a timer message to the stage window, and without --stage there is none"},
        {"a text the module would cut", {Module(), "DeleteFile", longPath}, 2,
         "xtrarun: argument 1 of DeleteFile (fname) is 303 bytes; the module reads 255 and would get 'C:\\aaa"},
        {"missing module file", {"C:\\no such folder\\WIDGET.x32", "--table"}, 1,
         "xtrarun: cannot load 'C:\\no such folder\\WIDGET.x32' as a module: there is no such file (Windows "
         "error "},
        {"not a DLL", {textFile, "--table"}, 1, "as a module: it is not a Windows module (DLL) (Windows error "},
        {"the other lane's module", {otherMachine, "--table"}, 1,
         sizeof(void*) == 8 ? "it is built for 32-bit x86, and this xtrarun for x86-64"
                            : "it is built for x86-64, and this xtrarun for 32-bit x86"},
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
    DeleteFileA(otherMachine.c_str());
}

TEST_CASE("--help and --version answer on standard output, with or without a module") {
    const std::vector<std::string> cases[] = {{"--help"}, {Module(), "--help"}, {"--version"}};
    for (const std::vector<std::string>& args : cases) {
        CAPTURE(args.back());
        Outcome o = RunWith(args);
        CHECK(o.code == 0);
        CHECK(o.err.empty());
        CHECK(o.out.rfind(args.back() == "--help" ? "usage: xtrarun" : "xtrarun 1.0.0.1\n", 0) == 0);
    }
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

    // Each answer follows its call; comments are skipped; errors name their
    // line and the session goes on; "quit" ends it.
    Outcome repl = RunWith({Module(), "--repl"},
                           "-- the version\nGetOSVersion\nNoSuch 1\n\nCheckOSWinNT\n"
                           "CheckFile \"C:\\no such file.txt\"\nquit\nGetOSVersion\n");
    CHECK(repl.code == 2);
    CHECK(repl.out == "GetOSVersion -- " + one.out + "CheckOSWinNT -- 1\n"  // Wine reports an NT platform
                      "CheckFile \"C:\\no such file.txt\" -- 0\n");
    CHECK(repl.err == "xtrarun: line 3: unknown method 'NoSuch'\n");

    // At a terminal the call is already on the screen: a prompt, then the answer alone.
    Outcome typed = RunWith({Module(), "--repl"}, "CheckOSWinNT\n", true);
    CHECK(typed.out == "> -- 1\n> ");
}

TEST_CASE("options come in any order; WaitTimer in --repl warns when no timer is set") {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{Module(), "--stage", "--repl"}, std::vector<std::string>{"--repl", Module(), "--stage"}}) {
        Outcome o = RunWith(args, "GetStageWindowHandle\n");
        CHECK(o.code == 0);
        CHECK(o.out.rfind("GetStageWindowHandle -- \"", 0) == 0);
        CHECK(o.out != "GetStageWindowHandle -- \"\"\n");  // the stage was found
    }

    // A message already waits, so WaitTimer returns.
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    Outcome waited = RunWith({Module(), "--repl", "--stage"}, "WaitTimer\n");
    CHECK(waited.code == 0);
    CHECK(waited.out == "WaitTimer -- 1\n");
    CHECK(waited.err == "xtrarun: line 1: warning: no timer is set: WaitTimer returns only when some other message comes\n");

    Outcome timed = RunWith({Module(), "--repl", "--stage"}, "SetTimer 3 10\nWaitTimer\nKillTimer 3\n");
    CHECK(timed.out == "SetTimer 3 10 -- 1\nWaitTimer -- 1\nKillTimer 3 -- 1\n");
    CHECK(timed.err.empty());
}
