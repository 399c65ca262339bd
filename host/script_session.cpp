/*
 * Keeps one script instance and its interface object for the session's lifetime and makes calls on
 * them. Call creates the argument values, sends the call record through the object and gathers
 * status, events, findings and result into one answer.
 */
#include "host/script_session.h"

namespace host {

ScriptSession::ScriptSession(Module& module) : host(module) {
    instance = host.Create(kScriptClassId);
    if (instance != nullptr) host.GetInterface(instance, &kScriptClassId, &kScriptInterfaceId, &object);
}

ScriptSession::~ScriptSession() {
    if (object != nullptr) Host::Release(object);
    if (instance != nullptr) host.Destroy(instance);
}

ScriptSession::Answer ScriptSession::Call(uint32_t selector, const std::vector<Arg>& arguments) {
    Answer answer;
    // Taken before the arguments are made, so that the watch covers their slots too.
    const size_t firstSlot = values().slots.size();
    std::vector<Value> args = {values().Integer(0)};
    answer.me = args[0].words[1];
    for (const Arg& a : arguments) args.push_back(a.isText ? values().Text(a.text) : values().Integer(a.integer));
    CallRecord call = Host::NewCall(selector, args.data());

    const CallWatch watch(host.callback, instance, firstSlot);
    answer.status = Host::Call(object, &call);
    answer.events = watch.Events();
    // Index 3 is HostValues in the host's interface list; unless it is refused, the call is
    // expected to take it.
    answer.findings = watch.Finish(args.data(), args.size(), call, !host.callback.refused[3]);
    answer.written = !Host::ResultUntouched(call);
    if (values().ResultText(call.result, &answer.text)) {
        answer.isText = true;
    } else {
        values().ResultInteger(call.result, &answer.integer);
    }
    return answer;
}

}  // namespace host
