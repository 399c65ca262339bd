// What the method tests share: a script session that calls methods by name,
// answers that are checked at the caller's line, and fakes put into the
// module's import table for the failures Wine will not produce.
#pragma once

#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/iat.h"
#include "tests/module_under_test.h"
#include "host/standin.h"

using Arg = host::ScriptSession::Arg;
inline Arg I(int32_t integer) { return host::ScriptSession::Int(integer); }
inline Arg S(const std::string& text) { return host::ScriptSession::Str(text); }

// What one call gave back. It equals an integer or a text only when the call
// also kept the rules: status 0, one result written, every value released
// again, every argument read through a copy, and the call's own HostValues
// reference given back unused. Compared inside the test's own CHECK, a
// mismatch shows all of it there.
struct Reply {
    host::ScriptSession::Answer answer;

    bool Clean() const {
        return answer.status == 0 && answer.written && answer.findings.Clean();
    }
    // The text answer, when the call was clean and answered a text.
    bool Text(std::string* text) const {
        if (!Clean() || !answer.isText) return false;
        *text = answer.text;
        return true;
    }
};
inline bool operator==(const Reply& reply, int32_t integer) {
    return reply.Clean() && !reply.answer.isText && reply.answer.integer == integer;
}
inline bool operator==(const Reply& reply, const std::string& text) {
    return reply.Clean() && reply.answer.isText && reply.answer.text == text;
}
inline bool operator==(const Reply& reply, const char* text) {
    return reply == std::string(text);
}

namespace doctest {
template <>
struct StringMaker<Reply> {
    static String convert(const Reply& reply) {
        const host::ScriptSession::Answer& a = reply.answer;
        std::string text = "{status " + std::to_string(a.status);
        text += a.written ? "" : ", result untouched";
        text += a.findings.Clean() ? "" : ", " + a.findings.Text();
        text += a.isText ? ", text \"" + a.text + "\"}" : ", integer " + std::to_string(a.integer) + "}";
        return String(text.c_str());
    }
};
}  // namespace doctest

// One script instance with its ScriptInterface, ready for calls by name.
struct Session : host::ScriptSession {
    Session() : ScriptSession(TheModule()) { REQUIRE(object != nullptr); }
    Reply Call(const std::string& method, const std::vector<Arg>& arguments = {}) {
        return Reply{ScriptSession::Call(Selector(method), arguments)};
    }
};

// Replaces one import of the loaded module for the life of the object.
template <typename F>
struct Inject {
    patches::ImportPatch patch;
    F original;
    Inject(const char* dll, const char* function, F replacement)
        : patch(TheModule().Handle(), dll, function, reinterpret_cast<void*>(replacement)),
          original(reinterpret_cast<F>(patch.Original())) {
        REQUIRE_MESSAGE(patch.Applied(), "the module does not import " << function << " from " << dll);
    }
};

// A set of fakes and what they saw. Each scope that makes one starts with an
// empty record; the fake functions find the live one here.
template <typename T>
struct Live {
    static inline T* current = nullptr;
    Live() { current = static_cast<T*>(this); }
    ~Live() { current = nullptr; }
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;
};
