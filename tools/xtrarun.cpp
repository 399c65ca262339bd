#include "xtrarun.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

bool ParseInteger(const std::string& text, int32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX || text[0] == ' ') return false;
    *value = static_cast<int32_t>(v);
    return true;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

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
bool LoadAndRegister(Loaded& loaded, const std::string& shown, const std::string& path, std::ostream& err) {
    host::Module& module = loaded.module;
    if (module.Handle() == nullptr) {
        err << "xtrarun: cannot load '" << shown << "' as a module: " << LoadFailure(path, module.LoadError())
            << "\n";
        return false;
    }
    const char* missing = !module.getClassForm    ? "DllGetClassForm"
                          : !module.getClassInfo  ? "DllGetClassInfo"
                          : !module.getInterface  ? "DllGetInterface"
                          : !module.getClassObject ? "DllGetClassObject"
                          : !module.canUnloadNow  ? "DllCanUnloadNow"
                                                  : nullptr;
    if (missing != nullptr) {
        err << "xtrarun: '" << shown << "' is not a scripting extension: it does not export " << missing << "\n";
        return false;
    }
    switch (host::RegisterModule(module, &loaded.table)) {
        case host::Registration::Done:
            return true;
        case host::Registration::NoRegistrar:
            err << "xtrarun: '" << shown << "' offers no registration class\n";
            return false;
        case host::Registration::NoTable:
            break;
    }
    err << "xtrarun: '" << shown << "' did not register a method table\n";
    return false;
}

// The longest text the module reads from an argument (its buffer less the terminator).
constexpr size_t kLongestText = 255;

// One script session: the calls of a command line or of a --repl input.
class Caller {
public:
    Caller(host::ScriptSession& session, std::vector<host::MethodDecl> methods, bool stage, std::ostream& out,
           std::ostream& err)
        : session_(session), methods_(std::move(methods)), stage_(stage), out_(out), err_(err) {}

    // The line number errors name; 0 for a call from the command line.
    void AtLine(int line) { line_ = line; }

    // Calls one method; prints its answer after `prefix`. Returns the exit code.
    int Call(const std::vector<std::string>& words, const std::string& prefix) {
        const std::string& name = words[0];
        const host::MethodDecl* decl = host::FindMethod(methods_, name);  // script names ignore case
        if (decl == nullptr || decl->selector == 0) return Error("unknown method '" + name + "'");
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
                if (!ParseInteger(word, &value)) return Error(which + " must be an integer, not '" + word + "'");
                args.push_back(host::ScriptSession::Int(value));
            } else {
                // The module would act on the cut text, which may name another file.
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
            if (timers_.empty()) Warn("no timer is set: WaitTimer returns only when some other message comes");
        }
        host::ScriptSession::Answer answer = session_.Call(decl->selector, args);
        if (answer.status != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX",
                          static_cast<unsigned long>(static_cast<uint32_t>(answer.status)));
            err_ << "xtrarun: " << Where() << decl->name << " failed with status " << code << "\n";
            return kFailed;
        }
        if (answer.written && !answer.isText && answer.integer == 1 && !args.empty()) {
            if (decl->name == "SetTimer") timers_.push_back(args[0].integer);
            if (decl->name == "KillTimer") timers_.erase(std::remove(timers_.begin(), timers_.end(), args[0].integer),
                                                         timers_.end());
        }
        out_ << prefix;
        if (!answer.written) {
            out_ << "<void>\n";
        } else if (answer.isText) {
            out_ << Quoted(answer.text) << "\n";
        } else {
            out_ << answer.integer << "\n";
        }
        return 0;
    }

private:
    std::string Where() const { return line_ > 0 ? "line " + std::to_string(line_) + ": " : ""; }
    int Error(const std::string& text) {
        err_ << "xtrarun: " << Where() << text << "\n";
        return kBadInput;
    }
    void Warn(const std::string& text) { err_ << "xtrarun: " << Where() << "warning: " << text << "\n"; }

    host::ScriptSession& session_;
    std::vector<host::MethodDecl> methods_;
    bool stage_;
    std::ostream& out_;
    std::ostream& err_;
    int line_ = 0;
    std::vector<int32_t> timers_;  // ids set and not yet killed
};

const char kUsage[] =
    "usage: xtrarun MODULE --table                  print the method table the module registers\n"
    "       xtrarun MODULE [--stage] METHOD [ARG...]  call one method and print its answer\n"
    "       xtrarun MODULE [--stage] --repl           read one call per line from standard input\n"
    "       xtrarun --help | --version\n"
    "Options may come in any order before METHOD. --stage opens a main window of the host's\n"
    "class with a child titled \"Stage\" first, as the host has, so that the stage and timer\n"
    "methods find it in this process; WaitTimer needs it. In --repl, each answer follows its\n"
    "call after \"--\", lines that start with \"--\" are comments, and \"quit\" ends the session.\n"
    "Texts longer than 255 bytes are refused: the module would read only the first 255.\n";

struct Options {
    bool help = false;
    bool version = false;
    bool table = false;
    bool stage = false;
    bool repl = false;
    std::string module;
    std::vector<std::string> call;  // method and arguments
};

// Options anywhere before the method; everything from the method on is the call.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::ostream& err) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg.compare(0, 2, "--") == 0) {
            if (arg == "--help") options->help = true;
            else if (arg == "--version") options->version = true;
            else if (arg == "--table") options->table = true;
            else if (arg == "--stage") options->stage = true;
            else if (arg == "--repl") options->repl = true;
            else {
                err << "xtrarun: unknown option '" << arg << "'\n" << kUsage;
                return false;
            }
        } else if (options->module.empty()) {
            options->module = arg;
        } else {
            options->call.assign(args.begin() + k, args.end());
            break;
        }
    }
    const int modes = (options->table ? 1 : 0) + (options->repl ? 1 : 0) + (options->call.empty() ? 0 : 1);
    if (options->help || options->version) return true;
    if (options->module.empty() || modes != 1 || (options->table && options->stage)) {
        err << kUsage;
        return false;
    }
    return true;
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
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t' || c == '\r') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
        bool interactive) {
    Options options;
    if (!ParseOptions(args, &options, err)) return kBadInput;
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (options.version) {
        out << "xtrarun " << XTRARUN_VERSION << "\n";
        return 0;
    }
    const std::string path = host::WindowsPath(options.module);
    Loaded loaded(path);
    if (!LoadAndRegister(loaded, options.module, path, err)) return kFailed;
    if (options.table) {
        out << loaded.table;
        return 0;
    }
    std::unique_ptr<StageWindows> stage;
    if (options.stage) stage = std::make_unique<StageWindows>();
    host::ScriptSession session(loaded.module);
    if (session.object == nullptr) {
        err << "xtrarun: '" << options.module << "' gives no scripting interface\n";
        return kFailed;
    }
    Caller caller(session, host::ParseTable(loaded.table), options.stage, out, err);
    if (!options.repl) return caller.Call(options.call, "");

    // Like the host's message window: an answer follows its call after "--".
    std::string line;
    int number = 0;
    int worst = 0;
    for (;;) {
        if (interactive) out << "> " << std::flush;
        if (!std::getline(in, line)) break;
        ++number;
        std::vector<std::string> words = SplitLine(line);
        if (words.empty() || words[0].compare(0, 2, "--") == 0) continue;
        if (words[0] == "quit" || words[0] == "exit") break;
        caller.AtLine(number);
        // A terminal already shows the call; otherwise it is printed with its answer.
        std::string call;
        if (!interactive) {
            for (const std::string& word : words) {
                const bool blank = word.empty() || word.find_first_of(" \t") != std::string::npos;
                call += (call.empty() ? "" : " ") + (blank ? Quoted(word) : word);
            }
        }
        int code = caller.Call(words, interactive ? "-- " : call + " -- ");
        if (code > worst) worst = code;
        out.flush();
        StageWindows::Pump();
    }
    return worst;
}

}  // namespace xtrarun
