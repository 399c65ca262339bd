/*
 * Drives a module through one registration and turns the text it stored into method declarations.
 * RegisterModule returns the text put last in the registry, ParseTable splits such text into lines
 * and numbers the methods in order, and FindMethod searches the parsed list. Selectors rest on
 * line order alone, so a skipped line uses up no number.
 */
#include "host/methodtable.h"

namespace host {

namespace {

// Folds only A to Z, by adding 32, so the locale plays no part; other bytes must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k] >= 'A' && a[k] <= 'Z' ? a[k] + 32 : a[k];
        char y = b[k] >= 'A' && b[k] <= 'Z' ? b[k] + 32 : b[k];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::vector<MethodDecl> ParseTable(const std::string& table) {
    std::vector<MethodDecl> methods;
    size_t start = 0;
    int line = 0;
    unsigned selector = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        std::string text = table.substr(start, end - start);
        // For a last line without a newline this is one past the table's size, which ends the
        // loop.
        start = end + 1;
        if (++line == 1 || text.compare(0, 2, "--") == 0) continue;  // the "xtra" line, comments
        std::string declaration = text.substr(0, text.find('\t'));
        size_t nameEnd = declaration.find(' ');
        if (nameEnd == std::string::npos) continue;
        MethodDecl m;
        m.name = declaration.substr(0, nameEnd);
        m.selector = selector++;
        // The text before the first ", " is never stored as an argument: "foo object me, int a,
        // string b" gives the types int and string and the names a and b.
        size_t comma = declaration.find(", ");
        while (comma != std::string::npos) {
            size_t next = declaration.find(", ", comma + 2);
            std::string arg = declaration.substr(comma + 2, next == std::string::npos ? std::string::npos
                                                                                      : next - comma - 2);
            size_t space = arg.find(' ');
            m.types.push_back(arg.substr(0, space));
            m.names.push_back(space == std::string::npos ? "" : arg.substr(space + 1));
            comma = next;
        }
        methods.push_back(m);
    }
    return methods;
}

const MethodDecl* FindMethod(const std::vector<MethodDecl>& methods, const std::string& name) {
    for (const MethodDecl& m : methods) {
        // The pointer goes into the caller's vector and holds only while that vector is unchanged.
        if (SameName(m.name, name)) return &m;
    }
    return nullptr;
}

Registration RegisterModule(Module& module, std::string* table) {
    Host h(module);
    Instance* registrar = h.Create(kRegistrarClassId);
    void* object = nullptr;
    if (registrar == nullptr || h.GetInterface(registrar, &kRegistrarClassId, &kRegisterInterfaceId, &object) != 0) {
        if (registrar != nullptr) h.Destroy(registrar);
        return Registration::NoRegistrar;
    }
    Status status = Host::Register(object, &h.registry, 0);
    // The registry has its own copy of the text by now, so the module's object and instance can go
    // before it is read.
    Host::Release(object);
    h.Destroy(registrar);
    if (status != 0 || h.registry.entry.puts.empty()) return Registration::NoTable;
    *table = h.registry.entry.puts.back().text;
    return Registration::Done;
}

}  // namespace host
