// The command-line host, run in-process against the built module, and as the
// program itself where its standard streams are what is tested.
#include <doctest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/methodtable.h"
#include "host/standin.h"
#include "tests/test_files.h"
#include "tools/xtrarun.h"

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the host in-process on string streams, so a case starts no child process and can claim any
// console through `console`, whatever the test's own streams are.
Outcome RunWith(std::vector<std::string> args, const std::string& input = "", bool interactive = false,
                xtrarun::Console console = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    // `interactive` is the short way to ask for console input. A console that already has the flag
    // keeps it, and its code pages stay as given.
    console.input = console.input || interactive;
    int code = xtrarun::Run(args, in, out, err, console);
    return {code, out.str(), err.str()};
}

std::string Module() {
    return host::ModulePath();
}

// The xtrarun program with its standard streams on files: exit code and the
// bytes it wrote.
Outcome RunProgram(const std::wstring& arguments, const std::string& input) {
    // The XTRARUN environment variable names the program to start. Without it the case stops here.
    const char* program = std::getenv("XTRARUN");
    REQUIRE(program != nullptr);
    Folder folder;
    const std::wstring in = FromCodePage(folder / "in"), out = FromCodePage(folder / "out"),
                       err = FromCodePage(folder / "err");
    WriteBytes(in, input);
    // The TRUE makes the three handles inheritable. Together with the TRUE passed to
    // CreateProcessW it lets the child use them as its standard streams; with either one missing,
    // the handle values in `start` would mean nothing to the child.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE files[3] = {
        CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr),
        CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr),
        CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr),
    };
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = files[0];
    start.hStdOutput = files[1];
    start.hStdError = files[2];
    // CreateProcessW gets no application name, so it takes the program from the first word here,
    // and the quotes keep a path with spaces one word. The module always comes next, so callers
    // pass what follows it. The call may write to this buffer, hence `&command[0]` and not a
    // constant string.
    std::wstring command = L"\"" + FromCodePage(host::WindowsPath(program)) + L"\" \"" +
                           FromCodePage(Module()) + L"\" " + arguments;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
    // The child has its own copies by now. Closing these before the wait leaves no write handle
    // here that could keep the output files from being read back, and doing it before the REQUIRE
    // means a failed start leaks none.
    for (HANDLE file : files) CloseHandle(file);
    REQUIRE(started);
    // A program still running after 60 seconds gives exit code 259 (STILL_ACTIVE) below, so a hang
    // shows as a failed check of the code and does not stall the whole run.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {static_cast<int>(code), ReadBytes(out), ReadBytes(err)};
}

// A copy of the module whose header names the other lane's processor.
std::string OtherMachineCopy() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string copy = std::string(temp) + "xtrarun-other-machine.x32";
    std::ifstream source(host::WindowsPath(Module()), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // A module that could not be read gives an empty string; stopping here keeps the copy from
    // offset 0x3C inside the buffer.
    REQUIRE(bytes.size() > 0x200);
    // In a PE file the four bytes at 0x3C give the offset of the "PE\0\0" signature. The two-byte
    // machine field follows those four bytes, hence `pe + 4`. memcpy reads and writes them without
    // asking for alignment.
    uint32_t pe = 0;
    std::memcpy(&pe, bytes.data() + 0x3C, sizeof pe);
    // A 64-bit build marks the copy as x86 and a 32-bit build as x86-64, so the copy is foreign to
    // whichever build runs the test. The rest of the file stays as it was.
    const uint16_t other = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
    std::memcpy(&bytes[pe + 4], &other, sizeof other);
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is handed out.
    std::ofstream(copy, std::ios::binary) << bytes;
    return copy;
}

const char kUsageLine[] = "usage: xtrarun";

}  // namespace

TEST_CASE("the table is read from what the module registers") {
    Outcome table = RunWith({Module(), "--table"});
    REQUIRE(table.code == 0);
    // The exact size pins the whole text: a change to any method's line that alters its length
    // fails here, even for the methods not listed below.
    CHECK(table.out.size() == 958);
    CHECK(table.out.rfind("xtra Widget\nnew object me\n", 0) == 0);

    std::vector<host::MethodDecl> methods = host::ParseTable(table.out);
    // This must hold before the loop: the cases index `methods` by selector, up to 16, the last of
    // 17. The indexing also relies on the table listing methods in selector order, which the check
    // of `selector` confirms.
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
        CAPTURE(std::string(c.name));
        CHECK(methods[c.selector].name == c.name);
        CHECK(methods[c.selector].selector == c.selector);
        CHECK(methods[c.selector].types == c.types);
    }

    // "new", which the table lists, makes the object and answers nothing.
    Outcome made = RunWith({Module(), "new"});
    CHECK(made.code == 0);
    CHECK(made.err.empty());
    CHECK(made.out == "<void>\n");
}

TEST_CASE("the program's standard streams carry bytes as they are") {
    host::Module module(host::WindowsPath(Module()));
    std::string registered;
    // Registering in-process gives the expected text. The program's --table output must equal it
    // byte for byte, so a CR put before each LF by a text-mode stream would show.
    REQUIRE(host::RegisterModule(module, &registered) == host::Registration::Done);

    // LF line ends, as Unix terminals and pipes under Wine take them.
    Outcome table = RunProgram(L"--table", "");
    CHECK(table.code == 0);
    CHECK(table.out == registered);

    // CR LF input lines are read too, and a Ctrl-Z byte does not end the input.
    Outcome repl = RunProgram(L"--repl", "CheckOSWinNT\r\n\x1A\r\nCheckOSWinNT\n");
    CHECK(repl.code == 2);
    CHECK(repl.out == "CheckOSWinNT -- 1\nCheckOSWinNT -- 1\n");
    CHECK(repl.err == "xtrarun: line 2: unknown method '\\x1A'\n");

    // Another ANSI code page may have no bytes for these characters, so the rest of the case runs
    // on 932 alone. The checks above have already run by then.
    if (GetACP() != 932) {
        MESSAGE("skipped the Japanese file name: the ANSI code page is ", GetACP(), ", not 932");
        return;
    }
    Folder folder;
    const std::wstring name = FromCodePage(folder.path) + L"\\\u30C6\u30B9\u30C8.txt";  // テスト.txt
    WriteBytes(name, "x");
    // The name travels as UTF-16 on the command line, so this covers the program's own way from
    // there to the bytes the module takes, which RunWith's narrow arguments skip.
    Outcome typed = RunProgram(L"CheckFile \"" + name + L"\"", "");
    CHECK(typed.code == 0);
    CHECK(typed.out == "1\n");
}

TEST_CASE("repl texts are UTF-8 by default and code page bytes with --raw") {
    if (GetACP() != 932) {
        MESSAGE("skipped: the ANSI code page is ", GetACP(), ", not 932");
        return;
    }
    Folder folder;
    const std::wstring test = L"\u30C6\u30B9\u30C8";  // テスト
    const std::wstring name = FromCodePage(folder.path) + L"\\" + test + L".txt";
    WriteBytes(name, "x");
    // The same existing file, named once in UTF-8 and once in code page 932. An answer of 1 means
    // the module received the 932 bytes; the UTF-8 bytes passed through unconverted name a file
    // that is not there and give 0.
    const std::string utf8Call = "CheckFile " + Narrow(name);
    const std::string rawCall = "CheckFile " + ToCodePage(name);

    struct Case {
        const char* name;
        bool raw;
        std::string input;
        int code;
        std::string out;
        std::string err;
    };
    // The echoed call comes back in the encoding it was typed in. A line that cannot be converted
    // is refused whole, with no output and code 2, rather than sent on with a replaced character.
    const Case cases[] = {
        {"UTF-8 reaches the module in code page 932", false, utf8Call + "\n", 0, utf8Call + " -- 1\n", ""},
        {"a byte order mark is skipped", false, "\xEF\xBB\xBF" + utf8Call + "\n", 0, utf8Call + " -- 1\n", ""},
        {"--raw passes code page 932 bytes", true, rawCall + "\n", 0, rawCall + " -- 1\n", ""},
        {"--raw passes UTF-8 bytes unconverted too", true, utf8Call + "\n", 0, utf8Call + " -- 0\n", ""},
        {"messages quote in UTF-8", false, Narrow(test) + "\n", 2, "",
         "xtrarun: line 1: unknown method '" + Narrow(test) + "'\n"},
        {"code page bytes are not UTF-8", false, rawCall + "\n", 2, "",
         "xtrarun: line 1: the line is not UTF-8 text; --raw reads code page 932 bytes as they are\n"},
        {"a character code page 932 has not", false, "CheckFile C:\\\xF0\x9F\x98\x80.txt\n", 2, "",
         "xtrarun: line 1: the line holds U+1F600, which code page 932 cannot hold\n"},
        // Not their look-alikes: the yen sign would become a backslash, and
        // C:\windows\win.ini exists.
        {"a yen sign is no backslash", false, "CheckFile C:\\windows\xC2\xA5win.ini\n", 2, "",
         "xtrarun: line 1: the line holds U+00A5, which code page 932 cannot hold\n"},
        {"an accented letter is no plain one", false, "CheckFile C:\\windows\\w\xC3\xACn.ini\n", 2, "",
         "xtrarun: line 1: the line holds U+00EC, which code page 932 cannot hold\n"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Outcome o = RunWith(c.raw ? std::vector<std::string>{Module(), "--raw", "--repl"}
                                  : std::vector<std::string>{Module(), "--repl"},
                            c.input);
        CHECK(o.code == c.code);
        CHECK(o.out == c.out);
        CHECK(o.err == c.err);
    }
}

TEST_CASE("bad input gets one clear line and a non-zero exit") {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string textFile = std::string(temp) + "xtrarun-not-a-module.txt";
    std::ofstream(textFile) << "plain text\n";
    const std::string otherMachine = OtherMachineCopy();
    // 3 bytes of "C:\" and 300 of 'a' make the 303 that the message below reports, well over the
    // 255 the module reads.
    const std::string longPath = "C:\\" + std::string(300, 'a');

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Two ways of counting meet here: "argument 1 of DeleteFile" counts the method's own
    // arguments, while "argument 3 on the command line" counts the module and the method name too.
    // The text with a NUL byte is built with its length, 8 + 1 + 4 = 13, since a plain C string
    // would end at the NUL.
    const Case cases[] = {
        {"no arguments", {}, 2, "xtrarun: no module given\nusage: xtrarun"},
        {"unknown method", {Module(), "NoSuchMethod"}, 2, "xtrarun: unknown method 'NoSuchMethod'\n"},
        {"too few arguments", {Module(), "SetTimer", "7"}, 2,
         "xtrarun: SetTimer takes 2 arguments (int id, int ticks), 1 given\n"},
        {"too many arguments", {Module(), "GetOSVersion", "1"}, 2, "xtrarun: GetOSVersion takes 0 arguments, 1 given\n"},
        {"not an integer", {Module(), "SetTimer", "7", "abc"}, 2,
         "xtrarun: argument 2 of SetTimer (ticks) must be a whole decimal number from -2147483648 to 2147483647, "
         "not 'abc'\n"},
        {"unknown option", {Module(), "--bogus"}, 2, "xtrarun: unknown option '--bogus'\nxtrarun --help shows how"},
        {"WaitTimer without a stage", {Module(), "WaitTimer"}, 2,
         "xtrarun: WaitTimer waits for a timer message to the stage window, and without --stage there is none"},
        {"a text the module would cut", {Module(), "DeleteFile", longPath}, 2,
         "xtrarun: argument 1 of DeleteFile (fname) is 303 bytes; the module reads 255 and would get 'C:\\aaa"},
        {"a text the module would cut at a NUL byte", {Module(), "DeleteFile", std::string("C:\\k.txt\0.bak", 13)}, 2,
         "xtrarun: argument 1 of DeleteFile (fname) holds a NUL byte; the module would get 'C:\\k.txt': not called\n"},
        {"an argument that is not UTF-8", {Module(), "CheckFile", "C:\\\xFF.txt"}, 2,
         "xtrarun: argument 3 on the command line is not UTF-8 text"},
        {"an argument the code page cannot hold", {Module(), "CheckFile", "C:\\\xF0\x9F\x98\x80.txt"}, 2,
         "xtrarun: argument 3 on the command line holds U+1F600, which code page "},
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
        CAPTURE(std::string(c.name));
        Outcome o = RunWith(c.args);
        CHECK(o.code == c.code);
        CHECK(o.out.empty());
        // The messages are matched as parts, because some go on with text that differs between
        // systems, such as the Windows error number or the code page. Exit code 2 stands for a
        // wrong call, 1 for a module that cannot be used.
        CHECK(o.err.find(c.message) != std::string::npos);
    }
    DeleteFileA(textFile.c_str());
    DeleteFileA(otherMachine.c_str());
}

TEST_CASE("integers are whole signed decimals") {
    struct Case {
        std::string word;
        bool taken;
    };
    // Both ends of the 32-bit range are taken and the next number past each is refused. 4294967296
    // is 2^32, which would wrap to 0 if only its low 32 bits were kept. Blanks are refused on
    // either side, and the length 6 keeps the NUL and "junk" in the last word.
    const Case cases[] = {
        {"7", true},           {"-7", true},          {"+7", true},         {"007", true},
        {"2147483647", true},  {"-2147483648", true}, {"2147483648", false}, {"-2147483649", false},
        {"4294967296", false}, {"", false},           {"-", false},         {"+", false},
        {"\t5", false},        {" 5", false},         {"5 ", false},        {"5junk", false},
        {"0x10", false},       {"1e3", false},        {"--5", false},       {std::string("5\0junk", 6), false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.word);
        // No stage: KillTimer answers 0 once its argument is read.
        Outcome o = RunWith({Module(), "KillTimer", c.word});
        CHECK(o.code == (c.taken ? 0 : 2));
        CHECK(o.out == (c.taken ? "0\n" : ""));
        // Compares two booleans: the message has to be there for each refused word and absent for
        // each taken one.
        CHECK((o.err.find("must be a whole decimal number") != std::string::npos) == !c.taken);
    }
    // Control bytes are quoted as escapes, so a tab shows as a backslash and a 't' and a NUL as a
    // backslash and a '0'. The message stays on one line and shows why the word was refused.
    CHECK(RunWith({Module(), "KillTimer", "\t5"}).err.find("not '\\t5'") != std::string::npos);
    CHECK(RunWith({Module(), "KillTimer", std::string("5\0junk", 6)}).err.find("not '5\\0junk'") !=
          std::string::npos);
}

TEST_CASE("--help and --version answer on standard output, with or without a module") {
    const std::vector<std::string> cases[] = {{"--help"}, {Module(), "--help"}, {"--version"}};
    for (const std::vector<std::string>& args : cases) {
        CAPTURE(args.back());
        Outcome o = RunWith(args);
        CHECK(o.code == 0);
        CHECK(o.err.empty());
        // rfind with position 0 can match at the start alone, so this is a prefix test. The last
        // argument picks the expected text, which lets the same loop serve --help with and without
        // a module.
        CHECK(o.out.rfind(args.back() == "--help" ? kUsageLine : "xtrarun 1.0.0.1\n", 0) == 0);
    }
}

TEST_CASE("splitting a call line") {
    struct Case {
        const char* line;
        bool closed;
        std::vector<std::string> words;
    };
    // Blanks, tabs and a trailing CR separate words and leave none of their own, while a pair of
    // quotes with nothing inside gives an empty word. A quote opens a text in the middle of a word
    // too, so the last line counts as left open.
    const Case cases[] = {
        {"CopyFile \"C:\\a b.txt\" C:\\c.txt", true, {"CopyFile", "C:\\a b.txt", "C:\\c.txt"}},
        {"  SetTimer\t7  500 \r", true, {"SetTimer", "7", "500"}},
        {"CheckFile \"\"", true, {"CheckFile", ""}},
        {"CheckFile \"C:\\a b.txt", false, {"CheckFile"}},
        {"CheckFile C:\\a\"", false, {"CheckFile"}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.line));
        std::vector<std::string> words;
        CHECK(xtrarun::SplitLine(c.line, &words) == c.closed);
        // The words of a line with an open quote are not compared: the caller has the false result
        // to go by.
        if (c.closed) CHECK(words == c.words);
    }
}

TEST_CASE("messages show a text in the code page of where they go, cut only between characters") {
    // The expected bytes below are those of code page 932, so any other code page ends the case as
    // a failure, where the cases above skip.
    REQUIRE_MESSAGE(GetACP() == 932, "the lanes run Wine with code page 932; this one has ", GetACP());
    // The same three characters take nine bytes in UTF-8 and six in code page 932, so a message in
    // the wrong encoding cannot match by chance.
    const std::string test = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // テスト in UTF-8
    const std::string test932 = "\x83\x65\x83\x58\x83\x67";              // and in code page 932

    xtrarun::Console console932;
    console932.error = true;
    console932.outputCodePage = 932;
    // Input read in another code page than the console shows: errors go out in the shown one.
    xtrarun::Console typedApart = console932;
    typedApart.inputCodePage = 437;
    // 256 bytes once in code page 932: the module's 255 end inside テ.
    const std::string cut = "C:\\" + std::string(251, 'a');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        xtrarun::Console console;
        std::string err;
    };
    const Case cases[] = {
        {"an unknown option in UTF-8", {Module(), "--" + test}, {},
         "xtrarun: unknown option '--" + test + "'\nxtrarun --help shows how it is used\n"},
        {"an unknown option on a console of code page 932", {Module(), "--" + test}, console932,
         "xtrarun: unknown option '--" + test932 + "'\nxtrarun --help shows how it is used\n"},
        {"an unknown option on a console typed in code page 437, shown in 932", {Module(), "--" + test},
         typedApart, "xtrarun: unknown option '--" + test932 + "'\nxtrarun --help shows how it is used\n"},
        {"a call after --repl on a console of code page 932", {Module(), "--repl", test}, console932,
         "xtrarun: --repl reads its calls from standard input: drop '" + test932 +
             "' or --repl\nxtrarun --help shows how it is used\n"},
        {"a text the module would cut inside a character", {Module(), "CheckFile", cut + "\xE3\x83\x86"}, {},
         "xtrarun: argument 1 of CheckFile (fname) is 256 bytes; the module reads 255 and would get '" + cut +
             "\\x83': not called\n"},
    };
    // These calls fail before the module is called, so standard output must stay empty whatever
    // the console.
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Outcome o = RunWith(c.args, "", false, c.console);
        CHECK(o.code == 2);
        CHECK(o.out.empty());
        CHECK(o.err == c.err);
    }

    // --repl on consoles: each stream in its console's code page, the others UTF-8.
    xtrarun::Console typed932;
    typed932.input = true;
    typed932.inputCodePage = 932;
    // The reverse: UTF-8 comes in from a file and the echoed call goes out in code page 932.
    xtrarun::Console shown932;
    shown932.output = true;
    shown932.outputCodePage = 932;
    xtrarun::Console besideConsole;
    besideConsole.inputCodePage = besideConsole.outputCodePage = 932;
    struct Line {
        const char* name;
        xtrarun::Console console;
        std::string input;
        std::string out;
        std::string err;
    };
    // The first case expects two prompts: one for the line typed, and one more before the end of
    // input is met. The other two have no console input and so no prompt.
    const Line lines[] = {
        {"typed in code page 932", typed932, test932 + "\n", "> > ",
         "xtrarun: line 1: unknown method '" + test + "'\n"},
        {"shown in code page 932", shown932, "CheckFile C:\\" + test + ".txt\n",
         "CheckFile C:\\" + test932 + ".txt -- 0\n", ""},
        // A console's code page is known whatever the streams are: files beside it stay UTF-8.
        {"files beside a console of code page 932", besideConsole, "CheckFile C:\\" + test + ".txt\n" + test + "\n",
         "CheckFile C:\\" + test + ".txt -- 0\n", "xtrarun: line 2: unknown method '" + test + "'\n"},
    };
    for (const Line& l : lines) {
        CAPTURE(std::string(l.name));
        Outcome o = RunWith({Module(), "--repl"}, l.input, false, l.console);
        CHECK(o.out == l.out);
        CHECK(o.err == l.err);
    }
}

TEST_CASE("calls by name print as the script sees them, one per line in --repl") {
    Outcome one = RunWith({Module(), "getosversion"});  // names ignore case
    CHECK(one.code == 0);
    CHECK(one.err.empty());
    // The shortest text answer, an empty one, is two quotes and a line end, 3 characters. Checking
    // the size first keeps front() and the substr below within the string.
    REQUIRE(one.out.size() > 2);
    CHECK(one.out.front() == '"');  // a text, quoted
    CHECK(one.out.substr(one.out.size() - 2) == "\"\n");

    // Each answer follows its call; comments are skipped; errors name their
    // line and the session goes on; "quit" ends it.
    Outcome repl = RunWith({Module(), "--repl"},
                           "-- the version, \"quoted\nGetOSVersion\nNoSuch 1\n\nCheckOSWinNT\n"
                           "CheckFile \"C:\\no such file.txt\"\nCheckFile \"C:\\open.txt\nquit\nGetOSVersion\n");
    // Two of the lines fail, and the code is 2 although others were answered.
    CHECK(repl.code == 2);
    // `one.out` carries its own line end, so the next answer starts on a new line. The version
    // appears once: the call after "quit" is not run.
    CHECK(repl.out == "GetOSVersion -- " + one.out + "CheckOSWinNT -- 1\n"  // Wine reports an NT platform
                      "CheckFile \"C:\\no such file.txt\" -- 0\n");
    CHECK(repl.err == "xtrarun: line 3: unknown method 'NoSuch'\n"
                      "xtrarun: line 7: a quote is left open: a text ends at the next double quote\n");

    // At a terminal the call is already on the screen: a prompt, then the answer alone.
    Outcome typed = RunWith({Module(), "--repl"}, "CheckOSWinNT\n", true);
    // The second prompt is written before the input turns out to have ended.
    CHECK(typed.out == "> -- 1\n> ");
}

TEST_CASE("a text with a NUL byte is refused and its file left alone") {
    Folder folder;
    const std::string keep = folder / "keep.txt";
    WriteBytes(FromCodePage(keep), "kept");
    // To code that stops at a NUL, this text is the path of keep.txt itself. A call let through
    // would delete that file and not the one ending in ".bak".
    const std::string cut = keep + std::string(1, '\0') + ".bak";

    Outcome typed = RunWith({Module(), "DeleteFile", cut});
    CHECK(typed.code == 2);
    // The same text by the other way in, as a line of standard input, where the NUL has to survive
    // reading and splitting for the check to see it.
    Outcome read = RunWith({Module(), "--repl"}, "DeleteFile \"" + cut + "\"\n");
    CHECK(read.code == 2);
    CHECK(read.out.empty());
    CHECK(read.err == "xtrarun: line 1: argument 1 of DeleteFile (fname) holds a NUL byte; the module would get '" +
                          keep + "': not called\n");
    // The contents are what count: a refusal printed after the call had been made would pass the
    // checks above and fail here.
    CHECK(ReadBytes(keep) == "kept");
}

TEST_CASE("options come in any order; WaitTimer waits only where a timer can wake it") {
    // The second order puts an option before the module, so the module is found as the first word
    // that is no option and not by its position.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{Module(), "--stage", "--repl"}, std::vector<std::string>{"--repl", Module(), "--stage"}}) {
        Outcome o = RunWith(args, "GetStageWindowHandle\n");
        CHECK(o.code == 0);
        CHECK(o.out.rfind("GetStageWindowHandle -- \"", 0) == 0);
        // An empty text is the answer when no stage window is found, and the prefix check above
        // would accept it.
        CHECK(o.out != "GetStageWindowHandle -- \"\"\n");  // the stage was found
    }

    // A single call can set no timer before it. (A message already waits, so
    // that a WaitTimer let through would still return.)
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    Outcome single = RunWith({Module(), "--stage", "WaitTimer"});
    CHECK(single.code == 2);
    CHECK(single.out.empty());
    CHECK(single.err.find("xtrarun: WaitTimer waits for a timer message, and a single call leaves no way to set a "
                          "timer before it") == 0);
    // Empties the queue, so that the next step waits on the message it posts itself and not on one
    // left from the refused call.
    MSG left;
    while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
    }

    // A message already waits, so WaitTimer returns.
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    Outcome waited = RunWith({Module(), "--repl", "--stage"}, "WaitTimer\n");
    CHECK(waited.code == 0);
    CHECK(waited.out == "WaitTimer -- 1\n");
    // A missing timer is a warning in --repl and not a refusal: the call is still made and the
    // exit code stays 0.
    CHECK(waited.err == "xtrarun: line 1: warning: no timer is set: WaitTimer returns only when some other message comes\n");

    // With a timer set earlier in the session the warning does not come. KillTimer answers 1 here
    // because timer 3 exists; without a stage it answers 0.
    Outcome timed = RunWith({Module(), "--repl", "--stage"}, "SetTimer 3 10\nWaitTimer\nKillTimer 3\n");
    CHECK(timed.out == "SetTimer 3 10 -- 1\nWaitTimer -- 1\nKillTimer 3 -- 1\n");
    CHECK(timed.err.empty());
}

TEST_CASE("a text of 255 bytes reaches the module whole, one of 256 is refused") {
    Folder folder;
    const std::string prefix = folder / "";
    // Keeps the subtraction below from wrapping and leaves at least 255 - 199 = 56 characters for
    // the file name. With a prefix of 40 bytes the name gets 215.
    REQUIRE(prefix.size() < 200);
    const std::string name = prefix + std::string(255 - prefix.size(), 'n');
    WriteBytes(FromCodePage(name), "x");

    struct Case {
        const char* name;
        std::string text;
        int code;
        std::string out;
        std::string err;
    };
    // The file exists under the 255-byte name, so an answer of 1 shows that no byte was lost. One
    // more 'n' makes 256, and the part the module would get is then the name of that existing
    // file: uncalled, the module cannot answer for the wrong one.
    const Case cases[] = {
        {"255 bytes: the file is found", name, 0, "1\n", ""},
        {"256 bytes", name + "n", 2, "",
         "xtrarun: argument 1 of CheckFile (fname) is 256 bytes; the module reads 255 and would get '" + name +
             "': not called\n"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        Outcome o = RunWith({Module(), "CheckFile", c.text});
        CHECK(o.code == c.code);
        CHECK(o.out == c.out);
        CHECK(o.err == c.err);
    }
}
