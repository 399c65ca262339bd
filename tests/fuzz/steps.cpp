// Step lists from a seed, and how a step reads in a report.
#include <cinttypes>
#include <climits>
#include <cstdio>

#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

// SplitMix64: the same numbers from a seed in both lanes.
struct Random {
    uint64_t state;
    // The seed is mixed first: neighbouring seeds must not give shifted copies of one stream.
    explicit Random(uint64_t seed) : state(Mix(seed ^ 0x632BE59BD9B4E019ull)) {}
    // Each shift-and-xor and each multiplication by an odd number can be undone, so two different
    // inputs never give the same output. Unsigned arithmetic wraps at 64 bits, which the mixing
    // relies on.
    static uint64_t Mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The state advances by an odd constant, so it passes through all 2^64 values before it
    // repeats.
    uint64_t Next() { return Mix(state += 0x9E3779B97F4A7C15ull); }
    // Gives 0 to n - 1; n must not be zero, as it is the divisor.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    // Takes one number from the stream whatever the percentage, so changing a percentage does not
    // by itself shift the draws that follow.
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    uint32_t Word() { return static_cast<uint32_t>(Next()); }
};

// Weighted pick: weights[k] for choice k.
template <size_t N>
size_t Pick(Random& r, const uint32_t (&weights)[N]) {
    // Lays the weights end to end and finds the one the roll falls in. With 10, 30, 15, 15, 10, 20
    // the total is 100; a roll of 45 loses 10, then 30, and the 5 left is below 15, so choice 2 is
    // picked. The total must not be zero.
    uint32_t total = 0;
    for (uint32_t w : weights) total += w;
    uint32_t roll = r.Below(total);
    for (size_t k = 0; k < N; ++k) {
        if (roll < weights[k]) return k;
        roll -= weights[k];
    }
    // Not reached, because the roll starts below the total; it only gives each path a value.
    return N - 1;
}

// The ends of the 32-bit range and their neighbours, and both sides of the 16-bit limit, which
// random words would hardly ever hit.
const int32_t kIntegers[] = {0, 1, -1, INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, 0xFFFF, 0x10000,
                             640, 480, 800, 600, 1024, 768, 8, 16, 24, 32, 100};

// Names a file method may meet in its scratch folder; some exist when a run starts.
const char* const kScratchNames[] = {"bd1", "bd2", "fz", "kq"};

// Letters that never spell a device name (CON, NUL, PRN, AUX, COMn, LPTn),
// and no dot, colon or separator, so a path cannot leave its folder.
const char kSafe[] = "bdefghijkmqrstvwyz0123456789_-";

// Code page 932: single-byte letters, half-width katakana, and double-byte
// characters, among them those whose second byte is '\' or '|'.
void AddDoubleByte(Random& r, std::string* text) {
    // A second byte of 0x5C looks like a path separator, and 0x7C like a bar, to code that scans
    // byte by byte instead of by character.
    static const unsigned char kPairs[][2] = {
        {0x83, 0x5C},  // ソ
        {0x95, 0x5C},  // 表
        {0x94, 0x5C},  // 能
        {0x83, 0x7C},  // ポ
        {0x82, 0xA0},  // あ
        {0x93, 0xFA},  // 日
        {0x96, 0x7B},  // 本
        {0x81, 0x40},  // ideographic space
        {0xE0, 0x40},
        {0xFA, 0x5C},  // 纊, an IBM extension
        {0xFB, 0x7C},  // 礰
        {0xEE, 0x7C},  // 蒴, NEC-selected
        {0xF0, 0x40},  // the first user-defined character
        {0xFC, 0xFC},
    };
    // Two of the four rolls reach the default, so half the characters take two bytes. A quarter
    // are safe letters and a quarter single bytes from 0xA1 to 0xDF.
    switch (r.Below(4)) {
        case 0:
            *text += kSafe[r.Below(sizeof kSafe - 1)];
            break;
        case 1:
            *text += static_cast<char>(0xA1 + r.Below(0xDF - 0xA1 + 1));
            break;
        default: {
            const unsigned char* pair = kPairs[r.Below(sizeof kPairs / sizeof kPairs[0])];
            *text += static_cast<char>(pair[0]);
            *text += static_cast<char>(pair[1]);
        }
    }
}

// A first byte of code page 932 alone: 81 to 9F or E0 to FC.
char LoneFirstByte(Random& r) {
    // Joins the two ranges into 31 + 29 = 60 numbers. 0 to 30 give 0x81 to 0x9F, 31 gives 0xE0 and
    // 59 gives 0xFC.
    const uint32_t k = r.Below((0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
    return static_cast<char>(k <= 0x9F - 0x81 ? 0x81 + k : 0xE0 + (k - (0x9F - 0x81 + 1)));
}

// The result is exactly as long as asked, except that a length of 0 still gives the single first
// letter.
std::string SafeText(Random& r, size_t length) {
    std::string text = "f";  // a first letter of its own, so no name is a device
    while (text.size() < length) text += kSafe[r.Below(sizeof kSafe - 1)];
    return text;
}

std::string NewText(Random& r) {
    switch (Pick(r, {10u, 30u, 15u, 15u, 10u, 20u})) {
        case 0:
            return "";
        case 1:
            return kScratchNames[r.Below(4)];
        case 2:
            return SafeText(r, 1 + r.Below(60));
        case 3:
            return SafeText(r, 250 + r.Below(751));  // up to 1000 bytes
        case 4:
            // 253 to 258 bytes: 255 is the longest text that fits such a buffer with its
            // terminator, 256 the first that does not.
            return SafeText(r, 253 + r.Below(6));  // around the 256-byte buffer
        default: {
            // Long ones end beyond the host's 255-byte cut, which may fall inside a character.
            std::string text = "f";
            // The length is a goal, not a limit: a two-byte character added one byte short of it
            // ends one byte past it.
            size_t length = r.Chance(30) ? 240 + r.Below(40) : 1 + r.Below(40);
            while (text.size() < length) AddDoubleByte(r, &text);
            // The text then ends in half a character, with its terminator where the second byte
            // belongs. Code that steps two bytes at each first byte would step over the end.
            if (r.Chance(20)) text += LoneFirstByte(r);
            return text;
        }
    }
}

// One roll settles the kind. A declared text gets a text for 0 to 74, an integer for 75 to 89 and
// junk from 90. Any other argument gets a text for 75 to 84, junk from 90 and an integer
// otherwise, which makes 80 in 100.
Arg NewArg(Random& r, bool declaredText) {
    Arg arg;
    uint32_t roll = r.Below(100);
    const uint32_t sameKind = 75;
    bool text = declaredText ? roll < sameKind : (roll >= sameKind && roll < sameKind + 10);
    if (roll >= 90) {
        arg.kind = Arg::Junk;  // not a value the host ever made
        arg.integer = static_cast<int32_t>(r.Word() & 0xFF);
    } else if (text) {
        arg.kind = Arg::Text;
        arg.text = NewText(r);
    } else {
        arg.kind = Arg::Integer;
        arg.integer = r.Chance(70) ? kIntegers[r.Below(sizeof kIntegers / sizeof kIntegers[0])]
                                   : static_cast<int32_t>(r.Word());
    }
    return arg;
}

bool IsScreenMethod(const std::string& name) {
    return name == "ChangeDisplaySettings" || name == "CheckDisplaySettings" || name == "SetCursorPos" ||
           name == "ClipCursor";
}

// The value 1 is not zero but not negative either, so code that tests the sign and code that tests
// for zero treat it differently.
const host::Status kFailures[] = {static_cast<host::Status>(0x80004005u), host::kNoMemory, 1, -1,
                                  static_cast<host::Status>(0x80040101u)};

host::Status NewStatus(Random& r, uint32_t failPercent) {
    return r.Chance(failPercent) ? kFailures[r.Below(sizeof kFailures / sizeof kFailures[0])] : 0;
}

// Bit k refuses host interface k, and Below(128) covers all combinations of the seven. It may also
// come out 0, so refusals are slightly rarer than the percentage asked.
uint8_t NewMask(Random& r, uint32_t refusePercent) {
    if (!r.Chance(refusePercent)) return 0;
    return static_cast<uint8_t>(r.Chance(40) ? 1u << 3 : r.Below(128));  // HostValues alone, often
}

}  // namespace

// The steps depend on the plan as well as the seed: its methods and its screen setting decide how
// many numbers a call draws, and one draw more or less changes all that follows. With the same
// plan, a larger count only adds steps at the end.
std::vector<Step> Generate(uint32_t seed, size_t count, const Plan& plan) {
    Random r(seed);
    std::vector<Step> steps;
    steps.reserve(count);
    for (size_t n = 0; n < count; ++n) {
        Step s;
        // The position of a weight is cast straight to Op, so this list must keep the order and
        // number of the enumerators. The weights add up to 99, not 100.
        static const uint32_t kWeights[] = {3, 6, 8, 12, 4, 8, 12, 35, 4, 2, 2, 1, 2};
        s.op = static_cast<Op>(Pick(r, kWeights));
        // Left as a raw number because how many are alive is known only at replay. The step thus
        // still has a meaning after others are removed from the list.
        s.target = r.Word();
        switch (s.op) {
            case Op::CreateScript:
                s.mask = NewMask(r, 50);
                break;
            case Op::Destroy:
                s.word = r.Word();
                break;
            case Op::GetInterface:
                // Choice 0 is the matching class or interface in both picks, so about 56 in 100
                // requests (70% of 80%) are right in both.
                s.classChoice = static_cast<uint8_t>(Pick(r, {70u, 8u, 10u, 6u, 6u}));
                s.interfaceChoice = static_cast<uint8_t>(Pick(r, {80u, 6u, 5u, 5u, 4u}));
                s.failAllocation = r.Chance(8);
                break;
            case Op::QueryInterface:
                s.interfaceChoice = static_cast<uint8_t>(r.Below(5));
                s.first = NewStatus(r, 50);
                s.word = r.Word();
                break;
            case Op::Call: {
                switch (Pick(r, {80u, 7u, 5u, 4u, 4u})) {
                    case 0: s.selector = 1 + r.Below(16); break;
                    case 1: s.selector = 0; break;
                    case 2: s.selector = 17; break;
                    case 3: s.selector = 0xFFFFFFFFu; break;
                    // Runs from 17 to 0xFFFFFFFE: the largest roll, 0xFFFFFFED, plus 17 stops just
                    // short of wrapping round to the small selectors.
                    default: s.selector = 17 + r.Below(0xFFFFFFEEu); break;
                }
                const host::MethodDecl* declared = nullptr;
                for (const host::MethodDecl& m : plan.methods) {
                    if (m.selector == s.selector) declared = &m;
                }
                if (declared != nullptr && !plan.screen && IsScreenMethod(declared->name)) {
                    // Dropping the declaration too makes the arguments below be drawn as for an
                    // unknown selector.
                    s.selector = 0;  // the screen is not ours to change
                    declared = nullptr;
                }
                // A declared method gets at least its declared number of arguments, though their
                // kinds may be wrong; other selectors get 0 to 4. A method with two parameters is
                // thus called with two or, by the extra one below, three.
                size_t arity = declared != nullptr ? declared->types.size() : r.Below(5);
                for (size_t k = 0; k < arity; ++k) {
                    s.args.push_back(NewArg(r, declared != nullptr && declared->types[k] == "string"));
                }
                if (r.Chance(10)) s.args.push_back(NewArg(r, false));  // more than declared
                s.mask = NewMask(r, 30);
                s.unterminated = r.Chance(15);
                s.word = r.Word();  // bit 0: the players are in the Windows folder
                break;
            }
            case Op::Register:
                s.first = NewStatus(r, 25);
                s.second = NewStatus(r, 25);
                s.word = r.Word();
                break;
            case Op::ClassInfo:
                s.failAllocation = r.Chance(30);
                break;
            case Op::ClassForm:
                s.classChoice = static_cast<uint8_t>(r.Below(5));
                break;
            // The remaining operations need nothing beyond the target.
            default:
                break;
        }
        steps.push_back(s);
    }
    return steps;
}

namespace {

const char* const kClassNames[] = {"its own class", "the other class", "null class", "class-factory ID",
                                   "unknown class"};
// The form is asked of the module, not of an instance, so choices 0 and 1 name fixed classes here,
// where kClassNames is relative to the instance picked.
const char* const kFormNames[] = {"the registrar class", "the script class", "null class", "class-factory ID",
                                  "unknown class"};
const char* const kInterfaceNames[] = {"its own interface", "the other interface", "class-factory ID",
                                       "unknown interface", "HostValues ID"};
// Indexed by bit number of a refusal mask, so the order must be that of the host interfaces.
const char* const kHostNames[] = {"held0", "held1", "held2", "HostValues", "held4", "held5", "held6"};

// Names the set bits from the lowest up: 0x0A has bits 1 and 3 and reads "held1+HostValues".
std::string MaskText(uint8_t mask) {
    if (mask == 0) return "none";
    std::string text;
    for (int k = 0; k < 7; ++k) {
        if (mask & (1u << k)) text += (text.empty() ? "" : "+") + std::string(kHostNames[k]);
    }
    return text;
}

std::string ArgText(const Arg& arg) {
    char buffer[64];
    switch (arg.kind) {
        case Arg::Integer:
            std::snprintf(buffer, sizeof buffer, "%" PRId32, arg.integer);
            return buffer;
        case Arg::Junk:
            std::snprintf(buffer, sizeof buffer, "<no value %d>", arg.integer);
            return buffer;
        default:
            break;
    }
    std::string shown;
    // Taken as unsigned char because a byte such as 0x83 could be negative as a plain char and
    // would print as FFFFFF83. Escaping keeps the report plain ASCII whatever the code page of the
    // console.
    for (unsigned char c : arg.text.substr(0, 24)) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            shown += buffer;
        }
    }
    std::snprintf(buffer, sizeof buffer, "\"%s%s\" (%zu bytes)", shown.c_str(), arg.text.size() > 24 ? "..." : "",
                  arg.text.size());
    return buffer;
}

// The cast shows negative statuses as their bit pattern: -1 reads 0xFFFFFFFF.
std::string StatusText(host::Status status) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08" PRIX32, static_cast<uint32_t>(status));
    return buffer;
}

}  // namespace

// Only reads the step and plays nothing. The class and interface choices index the name tables
// directly, so they must stay within 0 to 4, as Generate makes them.
std::string Describe(const Step& s, const Plan& plan) {
    // Targets are picked among the live ones: the number modulo how many there are.
    const std::string target = "picked by " + std::to_string(s.target);
    switch (s.op) {
        case Op::CreateRegistrar:
            return "create a registrar instance";
        case Op::CreateScript:
            return "create a script instance refusing " + MaskText(s.mask);
        case Op::Destroy:
            return "destroy the instance " + target + " (after releasing its objects)";
        case Op::GetInterface:
            return "get an interface on the instance " + target + " by " + kClassNames[s.classChoice] + " and " +
                   kInterfaceNames[s.interfaceChoice] + (s.failAllocation ? ", the allocation failing" : "");
        case Op::QueryInterface:
            return "QueryInterface on the object " + target + " for " + kInterfaceNames[s.interfaceChoice] +
                   ", the owner answering " + StatusText(s.first);
        case Op::AddRef:
            return "AddRef on the object " + target;
        case Op::Release:
            return "Release on the object " + target;
        case Op::Call: {
            std::string name = "selector " + std::to_string(s.selector);
            // A selector the plan does not declare matches nothing here and is shown by its number
            // alone.
            for (const host::MethodDecl& m : plan.methods) {
                if (m.selector == s.selector) name += " (" + m.name + ")";
            }
            std::string text = "Call on the script object " + target + ", " + name + "(";
            for (size_t k = 0; k < s.args.size(); ++k) text += (k ? ", " : "") + ArgText(s.args[k]);
            text += "), refusing " + MaskText(s.mask);
            if (s.unterminated) text += ", texts unterminated";
            text += s.word & 1 ? ", players present" : ", no players";
            return text;
        }
        case Op::Register:
            return "Register on the registrar object " + target + ", AddEntry answering " + StatusText(s.first) +
                   ", PutValue " + StatusText(s.second);
        case Op::ClassInfo:
            return std::string("DllGetClassInfo") + (s.failAllocation ? ", the allocation failing" : "");
        case Op::ClassForm:
            return std::string("DllGetClassForm for ") + kFormNames[s.classChoice];
        case Op::ClassObject:
            return "DllGetClassObject";
        case Op::CanUnload:
            return "DllCanUnloadNow";
    }
    // Reached only by an operation without a case above, so a new one needs its text there.
    return "?";
}

}  // namespace fuzz
