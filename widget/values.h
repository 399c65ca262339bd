// The fixed sequences for reading a Lingo call's arguments and writing its one
// result. Handlers go through this and never touch the host's value table.
#pragma once

#include "widget/layout.h"

namespace widget {

constexpr uint32_t kTextArgumentSize = 256;

class LingoCall {
public:
    LingoCall(InterfaceObject* self, CallInfo* call);

    // Argument k (1 is the first declared one; 0 is "me"). Each read is
    // complete (copy, acquire, convert, release) before it returns. A value
    // the host cannot convert reads as 0 or as empty text. Text answers
    // whether the text ends on a whole character: one that does not (cut by
    // the host inside a character, or built so) names something else.
    int32_t Integer(uint32_t k);
    [[nodiscard]] bool Text(uint32_t k, char (&buffer)[kTextArgumentSize]);

    // The one result, written last.
    void Answer(int32_t integer);
    void Answer(const char* text);

private:
    HostValues* values_;
    CallInfo* call_;
};

}  // namespace widget
