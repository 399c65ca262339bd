// Move the mouse cursor and confine it to a rectangle.
#include "widget/handlers.h"

#include "widget/values.h"

namespace widget {

Status SetCursorPosMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    const int32_t x = lingo.Integer(1);
    const int32_t y = lingo.Integer(2);
    lingo.Answer(SetCursorPos(x, y) ? 1 : 0);
    return kStatusOk;
}

// All four zero releases the confinement; anything else is passed unchanged.
Status ClipCursorMethod(InterfaceObject* self, CallInfo* call) {
    LingoCall lingo(self, call);
    const int32_t x1 = lingo.Integer(1);
    const int32_t y1 = lingo.Integer(2);
    const int32_t x2 = lingo.Integer(3);
    const int32_t y2 = lingo.Integer(4);

    BOOL accepted;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
        accepted = ClipCursor(nullptr);
    } else {
        RECT area;
        SetRect(&area, x1, y1, x2, y2);
        accepted = ClipCursor(&area);
    }
    lingo.Answer(accepted ? 1 : 0);
    return kStatusOk;
}

}  // namespace widget
