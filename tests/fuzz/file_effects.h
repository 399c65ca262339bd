// What a file method may change in the run's scratch folder: the one entry
// its text names, read as the module reads it, in whole characters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fuzz {

// The buffer the module reads a text argument into.
constexpr uint32_t kTextArgument = 256;

// The entries of a folder with their sizes.
typedef std::map<std::string, uint64_t> FolderEntries;
FolderEntries Entries(const std::string& folder);

struct FileEffects {
    bool whole = true;    // every text read ends in a whole character
    std::string changed;  // the entries changed that the texts do not name, each after a blank
};

// Judges a call of METHOD (CopyFile, DeleteFile or CheckFile) on the texts
// as passed: nothing in the folder changes but the one entry the text names
// as whole characters (CopyFile may add its destination, DeleteFile remove
// its file, CheckFile change nothing). A call that ran no method, or a text
// that ends in half a character, names no file: then nothing changes.
FileEffects JudgeFileEffects(const std::string& method, bool handled, const std::vector<std::string>& texts,
                             bool unterminated, const std::string& folder, const FolderEntries& before);

}  // namespace fuzz
