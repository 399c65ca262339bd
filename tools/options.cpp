/*
 * Sorts the command line into flags, a module and a call, then checks that they fit together.
 * ParseOptions reads the words from left to right and hands the result to OptionProblem, which
 * gives the first complaint it finds. Both look names up through Flag, so an option added there is
 * known to the parse and to the check for misplaced options.
 */
#include "tools/options.h"

#include "tools/codepage.h"

namespace xtrarun {

// Run writes this to the streams unconverted, so it has to stay plain ASCII.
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

namespace {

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
    // Help and version need no module, so nothing else is checked.
    if (o.help || o.version) return "";
    if (o.module.empty()) return "no module given";
    if (o.table && o.repl) return "--table and --repl are two ways of running: give one";
    if (o.table && o.stage) return "--table calls no method, so it has no use for --stage";
    if (o.table && !o.call.empty()) {
        return "--table calls no method: drop '" + Shown(o.call[0], CP_UTF8) + "' or --table";
    }
    if (o.repl && !o.call.empty()) {
        return "--repl reads its calls from standard input: drop '" + Shown(o.call[0], CP_UTF8) + "' or --repl";
    }
    if (!o.table && !o.repl && o.call.empty()) return "no method given: name one, or give --table or --repl";
    // Starts at 1 because call[0] is the method, which cannot start with "--": ParseOptions would
    // have read it as an option. Only exact option names are refused; another word with two dashes
    // goes on as an argument.
    for (size_t k = 1; k < o.call.size(); ++k) {
        Options scratch;
        if (Flag(&scratch, o.call[k]) != nullptr) {
            return "'" + o.call[k] + "' comes after the method, where it would be an argument: options come "
                   "first, as in xtrarun MODULE " + o.call[k] + " " + o.call[0] + " ...";
        }
    }
    return "";
}

}  // namespace

std::string ParseOptions(const std::vector<std::string>& args, Options* options) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg.compare(0, 2, "--") == 0) {
            bool* flag = Flag(options, arg);
            // Returns at once, so an unknown option is reported even beside --help. Flags read
            // before it stay set, and Run uses --raw among them to pick the code page of this
            // message.
            if (flag == nullptr) return "unknown option '" + Shown(arg, CP_UTF8) + "'";
            *flag = true;
        } else if (options->module.empty()) {
            options->module = arg;
            options->moduleAt = k;
        } else {
            // The second plain word starts the call, and the rest is taken as it stands: in M Add
            // 1 -2, callAt is 1 and call holds Add, 1 and -2.
            options->call.assign(args.begin() + k, args.end());
            options->callAt = k;
            break;
        }
    }
    return OptionProblem(*options);
}

}  // namespace xtrarun
