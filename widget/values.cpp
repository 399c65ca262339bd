/*
 * Reads arguments and writes the result through the host's value table. Statuses from the host are
 * not checked, so each read presets its output to zero or empty text.
 */
#include "widget/values.h"

#include "rt/rt.h"

namespace widget {

LingoCall::LingoCall(InterfaceObject* self, CallInfo* call)
    : values_(HostValuesOf(self)), call_(call) {}

int32_t LingoCall::Integer(uint32_t k) {
    // The host gets a local copy, so the call's own argument record is never passed to it.
    HostValue copy = call_->arguments[k];
    int32_t integer = 0;
    values_->ops->AcquireValue(values_, &copy);
    values_->ops->GetInteger(values_, &copy, &integer);
    values_->ops->ReleaseValue(values_, &copy);
    return integer;
}

bool LingoCall::Text(uint32_t k, char (&buffer)[kTextArgumentSize]) {
    HostValue copy = call_->arguments[k];
    buffer[0] = '\0';
    values_->ops->AcquireValue(values_, &copy);
    // All 256 bytes are offered, but at most 255 remain as text.
    values_->ops->GetString(values_, &copy, buffer, kTextArgumentSize);
    values_->ops->ReleaseValue(values_, &copy);
    buffer[kTextArgumentSize - 1] = '\0';  // whatever the host wrote, it ends here
    return rt::EndsOnWholeCharacter(buffer);
}

void LingoCall::Answer(int32_t integer) {
    values_->ops->SetInteger(values_, integer, &call_->result);
}

void LingoCall::Answer(const char* text) {
    values_->ops->SetString(values_, text, &call_->result);
}

}  // namespace widget
