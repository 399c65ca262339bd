#include "tests/fuzz/file_effects.h"

#include <windows.h>

#include "host/values.h"
#include "tests/test_files.h"

namespace fuzz {

namespace {

// What the module reads of a text: what the host writes into its buffer, of
// which it keeps 255 bytes (it ends an unterminated buffer itself).
std::string AsRead(const std::string& text, bool unterminated) {
    return host::StringAsWritten(text, kTextArgument, unterminated).substr(0, kTextArgument - 1);
}

// False when the text ends in a first byte without its second.
bool EndsWhole(const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
        if (IsDBCSLeadByte(static_cast<BYTE>(text[k])) && ++k == text.size()) return false;
    }
    return true;
}

// The entry of `folder` a text names, read as whole characters of the code
// page: its first component below the folder, as stored; empty when it names
// none there.
std::string NamedEntry(const std::string& text, const std::string& folder) {
    const std::string prefix = folder + "\\";
    if (text.compare(0, prefix.size(), prefix) != 0) return "";
    std::string name;
    for (size_t k = prefix.size(); k < text.size() && text[k] != '\\' && text[k] != '/'; ++k) {
        if (IsDBCSLeadByte(static_cast<BYTE>(text[k])) && k + 1 < text.size()) name += text[k++];
        name += text[k];
    }
    return StoredName(name);
}

}  // namespace

FolderEntries Entries(const std::string& folder) {
    FolderEntries entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") {
            entries[name] = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

FileEffects JudgeFileEffects(const std::string& method, bool handled, const std::vector<std::string>& texts,
                             bool unterminated, const std::string& folder, const FolderEntries& before) {
    FileEffects effects;
    std::vector<std::string> read;
    for (const std::string& text : texts) read.push_back(AsRead(text, unterminated));
    for (const std::string& text : read) effects.whole = effects.whole && EndsWhole(text);
    std::string added, removed;
    if (handled && effects.whole && method == "CopyFile" && read.size() >= 2) added = NamedEntry(read[1], folder);
    if (handled && effects.whole && method == "DeleteFile" && !read.empty()) removed = NamedEntry(read[0], folder);
    const FolderEntries after = Entries(folder);
    for (const auto& entry : before) {
        auto there = after.find(entry.first);
        if (there == after.end() ? entry.first != removed : there->second != entry.second) {
            effects.changed += " " + entry.first;
        }
    }
    for (const auto& entry : after) {
        if (before.count(entry.first) == 0 && entry.first != added) effects.changed += " " + entry.first;
    }
    return effects;
}

}  // namespace fuzz
