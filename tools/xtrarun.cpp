#include "xtrarun.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

#include "methodtable.h"
#include "standin.h"

namespace xtrarun {
namespace {

constexpr int kBadInput = 2;
constexpr int kFailed = 1;

// A whole signed decimal, as the script would write it: no blanks, no other
// base, nothing after the digits.
bool ParseInteger(const std::string& text, int32_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    size_t k = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (k == text.size()) return false;
    int64_t magnitude = 0;
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        magnitude = magnitude * 10 + (text[k] - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

std::string Shown(const std::string& text) {
    const UINT codePage = GetACP();
    std::string shown;
    const auto writeOut = [&shown](unsigned char b) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        shown += hex;
    };
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        if (IsDBCSLeadByteEx(codePage, b)) {
            wchar_t wide = 0;
            if (k + 1 < text.size() &&
                MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &text[k], 2, &wide, 1) == 1) {
                shown.append(text, k, 2);
                ++k;
            } else {
                writeOut(b);  // a first byte cut from its second, or before one it cannot take
            }
        } else if (b == 0) {
            shown += "\\0";
        } else if (b == '\t') {
            shown += "\\t";
        } else if (b < 32) {
            writeOut(b);
        } else {
            shown += text[k];
        }
    }
    return shown;
}

namespace {

// Texts between the user and the module. The module reads and writes the
// ANSI code page (932 on Japanese Windows). Files and pipes under Wine carry
// UTF-8, a console its own code page (Wine's gives typed text in it), and
// --raw asks for the ANSI code page's bytes as they are.
class Texts {
public:
    Texts(UINT input, UINT output, UINT error)
        : input_(input), output_(output), error_(error), codePage_(GetACP()) {}

    // UTF-8 into the module's code page; false with the reason when the text
    // is not UTF-8 or holds a character the code page has not.
    bool FromUtf8(const std::string& text, std::string* ansi, std::string* why) const {
        return Convert(CP_UTF8, text, ansi, why);
    }

    // A line of input into the module's code page.
    bool FromInput(const std::string& line, std::string* ansi, std::string* why) const {
        return Convert(input_, line, ansi, why);
    }

    // The module's text as the user reads it on standard output or error.
    std::string ToOutput(const std::string& ansi) const { return ConvertBack(output_, ansi); }
    std::string ToError(const std::string& ansi) const { return ConvertBack(error_, ansi); }

    bool Utf8Input() const { return input_ == CP_UTF8; }

private:
    std::string ConvertBack(UINT to, const std::string& ansi) const {
        if (to == codePage_ || ansi.empty()) return ansi;
        const int length = static_cast<int>(ansi.size());
        std::wstring wide(ansi.size(), L'\0');
        wide.resize(std::max(0, MultiByteToWideChar(codePage_, 0, ansi.data(), length, &wide[0], length)));
        if (wide.empty()) return ansi;
        const int wideLength = static_cast<int>(wide.size());
        std::string text(wide.size() * 4, '\0');
        text.resize(std::max(0, WideCharToMultiByte(to, 0, wide.data(), wideLength, &text[0],
                                                    static_cast<int>(text.size()), nullptr, nullptr)));
        return text;
    }

    bool Convert(UINT from, const std::string& text, std::string* ansi, std::string* why) const {
        if (from == codePage_ || text.empty()) {
            *ansi = text;
            return true;
        }
        ansi->clear();
        const int length = static_cast<int>(text.size());
        std::wstring wide(text.size(), L'\0');
        const int count = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0], length);
        if (count <= 0) {
            *why = from == CP_UTF8 ? "is not UTF-8 text; --raw reads code page " + std::to_string(codePage_) +
                                         " bytes as they are"
                                   : "is not code page " + std::to_string(from) + " text";
            return false;
        }
        wide.resize(count);
        for (size_t k = 0; k < wide.size();) {
            const int units = IS_HIGH_SURROGATE(wide[k]) && k + 1 < wide.size() ? 2 : 1;
            char bytes[8];
            BOOL lost = FALSE;
            const int n = codePage_ == CP_UTF8
                              ? WideCharToMultiByte(CP_UTF8, 0, &wide[k], units, bytes, sizeof bytes, nullptr, nullptr)
                              : WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, &wide[k], units, bytes,
                                                    sizeof bytes, nullptr, &lost);
            if (n <= 0 || lost) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", units == 2 ? 0x10000 + ((wide[k] - 0xD800) << 10) +
                                                                            (wide[k + 1] - 0xDC00)
                                                                      : static_cast<unsigned>(wide[k]));
                *why = std::string("holds ") + code + ", which code page " + std::to_string(codePage_) +
                       " cannot hold";
                return false;
            }
            ansi->append(bytes, n);
            k += units;
        }
        return true;
    }

    UINT input_;
    UINT output_;
    UINT error_;
    UINT codePage_;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// What prints: texts of the module's code page, converted for the user.
class Printer {
public:
    Printer(const Texts& texts, std::ostream& out, std::ostream& err) : texts_(texts), out_(out), err_(err) {}
    void Out(const std::string& text) { out_ << texts_.ToOutput(text); }
    void Err(const std::string& text) { err_ << texts_.ToError(text); }
    void Flush() { out_.flush(); }

private:
    const Texts& texts_;
    std::ostream& out_;
    std::ostream& err_;
};

struct Loaded {
    host::Module module;
    std::string table;
    explicit Loaded(const std::string& path) : module(path) {}
};

// The machine a PE file was built for, from its headers; 0 when it is not one.
WORD PeMachine(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    unsigned char header[4096] = {};
    DWORD got = 0;
    ReadFile(file, header, sizeof header, &got, nullptr);
    CloseHandle(file);
    if (got < 64 || header[0] != 'M' || header[1] != 'Z') return 0;
    DWORD pe = 0;
    std::memcpy(&pe, header + 0x3C, sizeof pe);
    if (pe > got - 6 || std::memcmp(header + pe, "PE\0\0", 4) != 0) return 0;
    WORD machine = 0;
    std::memcpy(&machine, header + pe + 4, sizeof machine);
    return machine;
}

const char* MachineName(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386: return "32-bit x86";
        case IMAGE_FILE_MACHINE_AMD64: return "x86-64";
        default: return "another processor";
    }
}

// Why a module did not load, in words, with the Windows error.
std::string LoadFailure(const std::string& path, DWORD error) {
    std::string why;
    const DWORD attributes = GetFileAttributesA(path.c_str());
#ifdef _WIN64
    const WORD ours = IMAGE_FILE_MACHINE_AMD64;
#else
    const WORD ours = IMAGE_FILE_MACHINE_I386;
#endif
    const WORD machine = PeMachine(path);  // 0 for a missing file or a folder too
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        why = "there is no such file";
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        why = "it is a folder";
    } else if (machine == 0) {
        why = "it is not a Windows module (DLL)";
    } else if (machine != ours) {
        why = std::string("it is built for ") + MachineName(machine) + ", and this xtrarun for " +
              MachineName(ours) + ": use the xtrarun of the other lane";
    } else if (error == ERROR_MOD_NOT_FOUND) {
        why = "a DLL it needs is missing";
    } else {
        char text[256] = {};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       sizeof text, nullptr);
        why = text;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
        if (why.empty()) why = "Windows refused it";
    }
    return why + " (Windows error " + std::to_string(error) + ")";
}

// Loads the module and registers it; false when it failed (err says why).
bool LoadAndRegister(Loaded& loaded, const std::string& shown, const std::string& path, Printer& print) {
    host::Module& module = loaded.module;
    if (module.Handle() == nullptr) {
        print.Err("xtrarun: cannot load '" + shown + "' as a module: " + LoadFailure(path, module.LoadError()) +
                  "\n");
        return false;
    }
    const char* missing = !module.getClassForm    ? "DllGetClassForm"
                          : !module.getClassInfo  ? "DllGetClassInfo"
                          : !module.getInterface  ? "DllGetInterface"
                          : !module.getClassObject ? "DllGetClassObject"
                          : !module.canUnloadNow  ? "DllCanUnloadNow"
                                                  : nullptr;
    if (missing != nullptr) {
        print.Err("xtrarun: '" + shown + "' is not a scripting extension: it does not export " + missing + "\n");
        return false;
    }
    switch (host::RegisterModule(module, &loaded.table)) {
        case host::Registration::Done:
            return true;
        case host::Registration::NoRegistrar:
            print.Err("xtrarun: '" + shown + "' offers no registration class\n");
            return false;
        case host::Registration::NoTable:
            break;
    }
    print.Err("xtrarun: '" + shown + "' did not register a method table\n");
    return false;
}

// The longest text the module reads from an argument (its buffer less the terminator).
constexpr size_t kLongestText = 255;

// One script session: the call of a command line or the calls of a --repl input.
class Caller {
public:
    Caller(host::ScriptSession& session, std::vector<host::MethodDecl> methods, bool stage, bool repl,
           Printer& print)
        : session_(session), methods_(std::move(methods)), stage_(stage), repl_(repl), print_(print) {}

    // The line number errors name; 0 for a call from the command line.
    void AtLine(int line) { line_ = line; }

    // Calls one method; prints its answer after `prefix`. Returns the exit code.
    int Call(const std::vector<std::string>& words, const std::string& prefix) {
        const std::string& name = words[0];
        const host::MethodDecl* decl = host::FindMethod(methods_, name);  // script names ignore case
        if (decl == nullptr) return Error("unknown method '" + Shown(name) + "'");
        const size_t given = words.size() - 1;
        if (given != decl->types.size()) {
            std::string text = decl->name + " takes " + std::to_string(decl->types.size()) + " argument" +
                               (decl->types.size() == 1 ? "" : "s");
            for (size_t k = 0; k < decl->types.size(); ++k) {
                text += (k == 0 ? " (" : ", ") + decl->types[k] + " " + decl->names[k];
            }
            return Error(text + (decl->types.empty() ? "" : ")") + ", " + std::to_string(given) + " given");
        }
        std::vector<host::ScriptSession::Arg> args;
        for (size_t k = 0; k < given; ++k) {
            const std::string& word = words[k + 1];
            const std::string which = "argument " + std::to_string(k + 1) + " of " + decl->name + " (" +
                                      decl->names[k] + ")";
            if (decl->types[k] == "int") {
                int32_t value = 0;
                if (!ParseInteger(word, &value)) {
                    return Error(which + " must be a whole decimal number from -2147483648 to 2147483647, not '" +
                                 Shown(word) + "'");
                }
                args.push_back(host::ScriptSession::Int(value));
            } else {
                // The module reads up to the first NUL byte, and at most 255
                // bytes: either way it would act on a cut text, which may name
                // another file.
                const size_t nul = word.find('\0');
                if (nul != std::string::npos) {
                    return Error(which + " holds a NUL byte; the module would get '" + word.substr(0, nul) +
                                 "': not called");
                }
                if (word.size() > kLongestText) {
                    return Error(which + " is " + std::to_string(word.size()) + " bytes; the module reads " +
                                 std::to_string(kLongestText) + " and would get '" + word.substr(0, kLongestText) +
                                 "': not called");
                }
                args.push_back(host::ScriptSession::Str(word));
            }
        }
        if (decl->name == "WaitTimer") {
            if (!stage_) {
                return Error("WaitTimer waits for a timer message to the stage window, and without --stage "
                             "there is none: it would never return");
            }
            if (!repl_) {
                return Error("WaitTimer waits for a timer message, and a single call leaves no way to set a "
                             "timer before it: it would never return; use --stage --repl with SetTimer first");
            }
            if (timers_.empty()) Warn("no timer is set: WaitTimer returns only when some other message comes");
        }
        host::ScriptSession::Answer answer = session_.Call(decl->selector, args);
        if (answer.status != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX",
                          static_cast<unsigned long>(static_cast<uint32_t>(answer.status)));
            print_.Err("xtrarun: " + Where() + decl->name + " failed with status " + code + "\n");
            return kFailed;
        }
        if (answer.written && !answer.isText && answer.integer == 1 && !args.empty()) {
            if (decl->name == "SetTimer") timers_.push_back(args[0].integer);
            if (decl->name == "KillTimer") timers_.erase(std::remove(timers_.begin(), timers_.end(), args[0].integer),
                                                         timers_.end());
        }
        // "new" makes the script's object and answers nothing.
        const std::string shown = !answer.written  ? "<void>"
                                  : answer.isText ? Quoted(Shown(answer.text))
                                                  : std::to_string(answer.integer);
        print_.Out(prefix + shown + "\n");
        return 0;
    }

    // Refuses the call or line in hand: one line on standard error.
    int Error(const std::string& text) {
        print_.Err("xtrarun: " + Where() + text + "\n");
        return kBadInput;
    }

private:
    std::string Where() const { return line_ > 0 ? "line " + std::to_string(line_) + ": " : ""; }
    void Warn(const std::string& text) { print_.Err("xtrarun: " + Where() + "warning: " + text + "\n"); }

    host::ScriptSession& session_;
    std::vector<host::MethodDecl> methods_;
    bool stage_;
    bool repl_;
    Printer& print_;
    int line_ = 0;
    std::vector<int32_t> timers_;  // ids set and not yet killed
};

const char kUsage[] =
    "usage: xtrarun MODULE --table                  print the method table the module registers\n"
    "       xtrarun MODULE [--stage] METHOD [ARG...]  call one method and print its answer\n"
    "       xtrarun MODULE [--stage] [--raw] --repl   read one call per line from standard input\n"
    "       xtrarun --help | --version\n"
    "Options come before METHOD, in any order. --stage opens a main window of the host's\n"
    "class with a child titled \"Stage\" first, as the host has, so that the stage and timer\n"
    "methods find it in this process; WaitTimer needs it and a timer set in --repl. In --repl,\n"
    "each answer follows its call after \"--\", lines that start with \"--\" are comments, double\n"
    "quotes hold a text with blanks, and \"quit\" ends the session. Integers are whole decimal\n"
    "numbers. \"new\" answers <void>: it makes the script's object, which xtrarun has done.\n"
    "Texts are UTF-8 (a console's own code page where typed) and reach the module in the ANSI\n"
    "code page; --raw reads and prints that code page's bytes (932 on Japanese Windows) as they\n"
    "are. Texts longer than 255 bytes, or with a NUL byte, are refused: the module would read a\n"
    "cut text.\n";

struct Options {
    bool help = false;
    bool version = false;
    bool table = false;
    bool stage = false;
    bool repl = false;
    bool raw = false;
    std::string module;
    std::vector<std::string> call;  // method and arguments
};

bool* Flag(Options* options, const std::string& arg) {
    if (arg == "--help") return &options->help;
    if (arg == "--version") return &options->version;
    if (arg == "--table") return &options->table;
    if (arg == "--stage") return &options->stage;
    if (arg == "--repl") return &options->repl;
    if (arg == "--raw") return &options->raw;
    return nullptr;
}

// What is wrong with the options, or empty text when nothing is.
std::string OptionProblem(const Options& o) {
    if (o.help || o.version) return "";
    if (o.module.empty()) return "no module given";
    if (o.table && o.repl) return "--table and --repl are two ways of running: give one";
    if (o.table && o.stage) return "--table calls no method, so it has no use for --stage";
    if (o.table && !o.call.empty()) return "--table calls no method: drop '" + Shown(o.call[0]) + "' or --table";
    if (o.repl && !o.call.empty()) {
        return "--repl reads its calls from standard input: drop '" + Shown(o.call[0]) + "' or --repl";
    }
    if (!o.table && !o.repl && o.call.empty()) return "no method given: name one, or give --table or --repl";
    for (size_t k = 1; k < o.call.size(); ++k) {
        Options scratch;
        if (Flag(&scratch, o.call[k]) != nullptr) {
            return "'" + o.call[k] + "' comes after the method, where it would be an argument: options come "
                   "first, as in xtrarun MODULE " + o.call[k] + " " + o.call[0] + " ...";
        }
    }
    return "";
}

// Options anywhere before the method; everything from the method on is the call.
std::string ParseOptions(const std::vector<std::string>& args, Options* options) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg.compare(0, 2, "--") == 0) {
            bool* flag = Flag(options, arg);
            if (flag == nullptr) return "unknown option '" + Shown(arg) + "'";
            *flag = true;
        } else if (options->module.empty()) {
            options->module = arg;
        } else {
            options->call.assign(args.begin() + k, args.end());
            break;
        }
    }
    return OptionProblem(*options);
}

}  // namespace

StageWindows::StageWindows() : main_(host::CreateHostMainWindow("xtrarun")) {
    stage_ = CreateWindowA("STATIC", "Stage", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, main_, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    // Shown and in front, as the title's window is while its scripts run: Wine
    // confines the pointer only for the program whose window is in front.
    // No pump here: a message that already waits is the script's to wait for.
    ShowWindow(main_, SW_SHOW);
    SetForegroundWindow(main_);
}

StageWindows::~StageWindows() { DestroyWindow(main_); }

void StageWindows::Pump() {
    MSG msg;
    // Ends in a wait, as the host's loop does: only there does Wine send the
    // X server what the messages asked of it (a clip's pointer grab released).
    do {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT) == WAIT_OBJECT_0);
}

bool SplitLine(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t' || c == '\r') && !quoted) {
            if (inWord) words->push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words->push_back(word);
    return !quoted;
}

int Run(const std::vector<std::string>& utf8Args, std::istream& in, std::ostream& out, std::ostream& err,
        Console console) {
    const bool interactive = console.input;
    Options options;
    const std::string problem = ParseOptions(utf8Args, &options);
    if (!problem.empty()) {
        err << "xtrarun: " << problem << "\n";
        if (utf8Args.empty()) {
            err << kUsage;
        } else {
            err << "xtrarun --help shows how it is used\n";
        }
        return kBadInput;
    }
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (options.version) {
        out << "xtrarun " << XTRARUN_VERSION << "\n";
        return 0;
    }
    // The module path and the call's words as Windows and the module read them.
    UINT input = CP_UTF8;
    UINT output = CP_UTF8;
    UINT error = CP_UTF8;
    if (options.raw) {
        input = output = error = GetACP();
    } else {
        if (console.input && GetConsoleCP() != 0) input = GetConsoleCP();
        if (console.output && GetConsoleOutputCP() != 0) output = GetConsoleOutputCP();
        if (console.error && GetConsoleOutputCP() != 0) error = GetConsoleOutputCP();
    }
    const Texts texts(input, output, error);
    Printer print(texts, out, err);
    std::vector<std::string> args;
    for (size_t k = 0; k < utf8Args.size(); ++k) {
        std::string ansi;
        std::string why;
        if (!texts.FromUtf8(utf8Args[k], &ansi, &why)) {
            err << "xtrarun: argument " << k + 1 << " on the command line " << why << "\n";
            return kBadInput;
        }
        args.push_back(ansi);
    }
    options = Options();
    ParseOptions(args, &options);

    const std::string path = host::WindowsPath(options.module);
    Loaded loaded(path);
    if (!LoadAndRegister(loaded, options.module, path, print)) return kFailed;
    if (options.table) {
        out.write(loaded.table.data(), static_cast<std::streamsize>(loaded.table.size()));
        return 0;
    }
    std::unique_ptr<StageWindows> stage;
    if (options.stage) stage = std::make_unique<StageWindows>();
    host::ScriptSession session(loaded.module);
    if (session.object == nullptr) {
        print.Err("xtrarun: '" + options.module + "' gives no scripting interface\n");
        return kFailed;
    }
    Caller caller(session, host::ParseTable(loaded.table), options.stage, options.repl, print);
    if (!options.repl) return caller.Call(options.call, "");

    // Like the host's message window: an answer follows its call after "--".
    std::string line;
    int number = 0;
    int worst = 0;
    for (;;) {
        if (interactive) out << "> " << std::flush;
        if (!std::getline(in, line)) break;
        ++number;
        caller.AtLine(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && texts.Utf8Input() && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0) continue;  // blank, or a comment
        std::string ansi;
        std::string why;
        std::vector<std::string> words;
        int code = 0;
        if (!texts.FromInput(line, &ansi, &why)) {
            code = caller.Error("the line " + why);
        } else if (!SplitLine(ansi, &words)) {
            code = caller.Error("a quote is left open: a text ends at the next double quote");
        } else if (words.empty()) {
            continue;
        } else if (words[0] == "quit" || words[0] == "exit") {
            break;
        } else {
            // A terminal already shows the call; otherwise it is printed with its answer.
            std::string call;
            if (!interactive) {
                for (const std::string& word : words) {
                    const bool blank = word.empty() || word.find_first_of(" \t") != std::string::npos;
                    call += (call.empty() ? "" : " ") + (blank ? Quoted(word) : word);
                }
            }
            code = caller.Call(words, interactive ? "-- " : call + " -- ");
        }
        if (code > worst) worst = code;
        // The host's loop first: what the call left to the window in front
        // (Wine's pointer grab for a clip) is done once its answer shows.
        StageWindows::Pump();
        print.Flush();
    }
    return worst;
}

}  // namespace xtrarun
