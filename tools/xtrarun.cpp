#include "xtrarun.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// Loads the module and registers it; an empty result means it failed (err says why).
bool LoadAndRegister(Loaded& loaded, const std::string& path, std::ostream& err) {
    host::Module& module = loaded.module;
    if (module.Handle() == nullptr) {
        err << "xtrarun: cannot load '" << path << "' as a module\n";
        return false;
    }
    const char* missing = !module.getClassForm    ? "DllGetClassForm"
                          : !module.getClassInfo  ? "DllGetClassInfo"
                          : !module.getInterface  ? "DllGetInterface"
                          : !module.getClassObject ? "DllGetClassObject"
                          : !module.canUnloadNow  ? "DllCanUnloadNow"
                                                  : nullptr;
    if (missing != nullptr) {
        err << "xtrarun: '" << path << "' is not a scripting extension: it does not export " << missing << "\n";
        return false;
    }
    switch (host::RegisterModule(module, &loaded.table)) {
        case host::Registration::Done:
            return true;
        case host::Registration::NoRegistrar:
            err << "xtrarun: '" << path << "' offers no registration class\n";
            return false;
        case host::Registration::NoTable:
            break;
    }
    err << "xtrarun: '" << path << "' did not register a method table\n";
    return false;
}

int CallMethod(host::ScriptSession& session, const std::vector<host::MethodDecl>& methods,
               const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    const std::string& name = words[0];
    const host::MethodDecl* decl = host::FindMethod(methods, name);  // script names ignore case
    if (decl == nullptr || decl->selector == 0) {
        err << "xtrarun: unknown method '" << name << "'\n";
        return kBadInput;
    }
    size_t given = words.size() - 1;
    if (given != decl->types.size()) {
        err << "xtrarun: " << decl->name << " takes " << decl->types.size() << " argument"
            << (decl->types.size() == 1 ? "" : "s");
        for (size_t k = 0; k < decl->types.size(); ++k) {
            err << (k == 0 ? " (" : ", ") << decl->types[k] << " " << decl->names[k];
        }
        err << (decl->types.empty() ? "" : ")") << ", " << given << " given\n";
        return kBadInput;
    }
    std::vector<host::ScriptSession::Arg> args;
    for (size_t k = 0; k < given; ++k) {
        const std::string& word = words[k + 1];
        if (decl->types[k] == "int") {
            int32_t value = 0;
            if (!ParseInteger(word, &value)) {
                err << "xtrarun: argument " << k + 1 << " of " << decl->name << " (" << decl->names[k]
                    << ") must be an integer, not '" << word << "'\n";
                return kBadInput;
            }
            args.push_back(host::ScriptSession::Int(value));
        } else {
            args.push_back(host::ScriptSession::Str(word));
        }
    }
    host::ScriptSession::Answer answer = session.Call(decl->selector, args);
    if (answer.status != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(answer.status)));
        err << "xtrarun: " << decl->name << " failed with status " << code << "\n";
        return kFailed;
    }
    if (!answer.written) {
        out << "<void>\n";
    } else if (answer.isText) {
        out << Quoted(answer.text) << "\n";
    } else {
        out << answer.integer << "\n";
    }
    return 0;
}

const char kUsage[] =
    "usage: xtrarun MODULE --table                  print the method table the module registers\n"
    "       xtrarun MODULE [--stage] METHOD [ARG...]  call one method and print its answer\n"
    "       xtrarun MODULE [--stage] --repl           read one call per line from standard input\n"
    "--stage opens a main window of the host's class with a child titled \"Stage\" first,\n"
    "as the host has, so that the stage and timer methods find it in this process.\n";

}  // namespace

StageWindows::StageWindows() : main_(host::CreateHostMainWindow("xtrarun")) {
    stage_ = CreateWindowA("STATIC", "Stage", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, main_, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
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

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) {
        err << kUsage;
        return kBadInput;
    }
    const std::string path = host::WindowsPath(args[0]);
    Loaded loaded(path);
    if (!LoadAndRegister(loaded, args[0], err)) return kFailed;
    if (args[1] == "--table") {
        if (args.size() != 2) {
            err << kUsage;
            return kBadInput;
        }
        out << loaded.table;
        return 0;
    }
    std::vector<host::MethodDecl> methods = host::ParseTable(loaded.table);
    size_t first = 1;
    std::unique_ptr<StageWindows> stage;
    if (args[first] == "--stage") {
        stage = std::make_unique<StageWindows>();
        ++first;
        if (first == args.size()) {
            err << kUsage;
            return kBadInput;
        }
    }
    host::ScriptSession session(loaded.module);
    if (session.object == nullptr) {
        err << "xtrarun: '" << args[0] << "' gives no scripting interface\n";
        return kFailed;
    }
    if (args[first] == "--repl") {
        std::string line;
        int worst = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> words = SplitLine(line);
            if (words.empty()) continue;
            if (words[0] == "quit" || words[0] == "exit") break;
            int code = CallMethod(session, methods, words, out, err);
            if (code > worst) worst = code;
            out.flush();
            StageWindows::Pump();
        }
        return worst;
    }
    if (args[first].compare(0, 2, "--") == 0) {
        err << "xtrarun: unknown option '" << args[first] << "'\n" << kUsage;
        return kBadInput;
    }
    return CallMethod(session, methods, std::vector<std::string>(args.begin() + first, args.end()), out, err);
}

}  // namespace xtrarun
