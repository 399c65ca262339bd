/*
 * Loads a scripting module, registers it, and calls its methods from a command line or from lines
 * of standard input. Run settles the options and code pages first, then turns the words into the
 * module's code page; from there on texts stay in it until Printer converts them for the user.
 * LoadAndRegister fills the method table, which is either printed or parsed for a Caller that
 * checks and makes the calls. Caller also remembers timers from one call to the next. Run answers
 * with an exit code of 0, kFailed or kBadInput.
 */
#include "tools/xtrarun.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>

#include "host/methodtable.h"
#include "host/standin.h"
#include "tools/codepage.h"
#include "tools/loadfailure.h"
#include "tools/options.h"

namespace xtrarun {
namespace {

// Must stay the greater of the two: a --repl session ends with its highest code, so refused input
// outranks a failed call.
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
        // The bound is 2147483648, one past INT32_MAX, to let -2147483648 through; the same digits
        // without a minus sign are refused after the loop. Checking at each digit also keeps
        // magnitude from overflowing, however long the text is.
        if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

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

// Loads the module and registers it; false when it failed (err says why).
bool LoadAndRegister(Loaded& loaded, const std::string& shown, const std::string& path, Printer& print) {
    host::Module& module = loaded.module;
    if (module.Handle() == nullptr) {
        print.Err("xtrarun: cannot load '" + shown + "' as a module: " + LoadFailure(path, module.LoadError()) +
                  "\n");
        return false;
    }
    // Names the first export that is absent, in this order, even when several are.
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
        // words must hold at least the method name. OptionProblem sees to that for a single call,
        // and the --repl loop skips lines without words.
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
        // Every argument is checked before the module is called, so a bad last one means that
        // nothing was done.
        for (size_t k = 0; k < given; ++k) {
            const std::string& word = words[k + 1];
            const std::string which = "argument " + std::to_string(k + 1) + " of " + decl->name + " (" +
                                      decl->names[k] + ")";
            // Only the type spelled "int" is read as a number; any other type in the table is
            // passed as text.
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
                    return Error(which + " holds a NUL byte; the module would get '" + Shown(word.substr(0, nul)) +
                                 "': not called");
                }
                // Counts bytes of the module's code page, not characters: 255 pass and 256 do not,
                // so 128 double-byte characters are already too many.
                if (word.size() > kLongestText) {
                    return Error(which + " is " + std::to_string(word.size()) + " bytes; the module reads " +
                                 std::to_string(kLongestText) + " and would get '" +
                                 Shown(word.substr(0, kLongestText)) + "': not called");
                }
                args.push_back(host::ScriptSession::Str(word));
            }
        }
        // Compared with the table's spelling, not the user's, since a method typed as waittimer is
        // found as well. The tests stand before session_.Call because nothing after a call that
        // never returns would run.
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
        // An integer answer of 1 is taken as success, so a refused SetTimer or KillTimer leaves
        // timers_ alone. An id set twice stands in the list twice, and one KillTimer removes both.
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

}  // namespace

// Splits at blanks outside quotes; false when a quote is left open. A quote only switches quoting
// on or off and is dropped, so a"b c"d is the one word ab cd, and no word can hold a quote. The
// line comes in the module's code page; in 932 a second byte is 0x40 or above, so it cannot be
// mistaken for a blank or a quote.
bool SplitLine(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Marks a word as begun even when nothing follows, so that "" gives an empty argument
            // instead of none.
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
    // A problem is held back until the code pages are known, because its message has to be written
    // in one.
    const std::string problem = ParseOptions(utf8Args, &options);
    UINT input = CP_UTF8;
    UINT output = CP_UTF8;
    UINT error = CP_UTF8;
    if (options.raw) {
        // With all three equal to the module's code page, Texts hands bytes through unchanged. The
        // command line is not affected: FromUtf8 reads it as UTF-8 even under --raw.
        input = output = error = GetACP();
    } else {
        if (console.input && console.inputCodePage != 0) input = console.inputCodePage;
        if (console.output && console.outputCodePage != 0) output = console.outputCodePage;
        // Errors share the output code page, as a Windows console has one for both streams.
        if (console.error && console.outputCodePage != 0) error = console.outputCodePage;
    }
    if (!problem.empty()) {
        // The options' words are UTF-8, as typed; a console reads its own code page.
        err << Converted(CP_UTF8, error, "xtrarun: " + problem + "\n");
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
    const Texts texts(input, output, error);
    Printer print(texts, out, err);
    // The module path and the call's words as Windows and the module read them.
    const auto toAnsi = [&](size_t at, std::string* word) {
        std::string ansi;
        std::string why;
        if (!texts.FromUtf8(*word, &ansi, &why)) {
            // Convert builds why from plain ASCII, so it can go to err directly. The message
            // numbers arguments from 1, while at counts from 0.
            err << "xtrarun: argument " << at + 1 << " on the command line " << why << "\n";
            return false;
        }
        *word = ansi;
        return true;
    };
    if (!toAnsi(options.moduleAt, &options.module)) return kBadInput;
    for (size_t k = 0; k < options.call.size(); ++k) {
        if (!toAnsi(options.callAt + k, &options.call[k])) return kBadInput;
    }

    const std::string path = host::WindowsPath(options.module);
    // Declared before the stage and the session, so it is destroyed after both and the module
    // outlives the session that uses it.
    Loaded loaded(path);
    if (!LoadAndRegister(loaded, options.module, path, print)) return kFailed;
    if (options.table) {
        // Goes around the Printer, so the table comes out byte for byte whatever the output code
        // page is.
        out.write(loaded.table.data(), static_cast<std::streamsize>(loaded.table.size()));
        return 0;
    }
    std::unique_ptr<host::HostWindows> stage;
    // The windows come before the session and stay until Run returns, so methods can find them
    // from the first call on.
    if (options.stage) {
        stage = std::make_unique<host::HostWindows>("xtrarun");
        stage->ShowInFront();
    }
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
        // Set before any check, so that errors about the line itself carry its number; blank lines
        // and comments count too.
        caller.AtLine(number);
        // The blank test below looks only for spaces and tabs, so the carriage return of a CRLF
        // ending has to go first.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark can open a UTF-8 file. Left in, it would either fail to convert or
        // stick to the first word, and no method would match.
        if (number == 1 && texts.Utf8Input() && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        const size_t first = line.find_first_not_of(" \t");
        // Tested before conversion, so a comment may hold characters the module's code page lacks.
        if (first == std::string::npos || line.compare(first, 2, "--") == 0) continue;  // blank, or a comment
        std::string ansi;
        std::string why;
        std::vector<std::string> words;
        int code = 0;
        // Converted before it is split, as SplitLine and Call both work on the module's bytes. A
        // refused line only sets code, and the session goes on.
        if (!texts.FromInput(line, &ansi, &why)) {
            code = caller.Error("the line " + why);
        } else if (!SplitLine(ansi, &words)) {
            code = caller.Error("a quote is left open: a text ends at the next double quote");
        } else if (words.empty()) {
            // Reached when carriage returns are all the line has left besides blanks; Call needs
            // words[0].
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
            // The echo travels as the prefix of the answer, so a call that is refused or fails
            // prints none of it on standard output.
            code = caller.Call(words, interactive ? "-- " : call + " -- ");
        }
        if (code > worst) worst = code;
        // The host's loop first: what the call left to the window in front
        // (Wine's pointer grab for a clip) is done once its answer shows.
        host::HostWindows::Pump();
        // Lets a program at the other end of a pipe read this answer before it sends the next
        // line.
        print.Flush();
    }
    return worst;
}

}  // namespace xtrarun
