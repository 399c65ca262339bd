// The title's file list: the order in which the installer places and the
// remover deletes the files, which both programs take from it.
#include <doctest.h>

#include <string>
#include <vector>

#include "installtools/filelist.h"

namespace {

std::vector<std::string> Sequence(const char* (*at)(int), int count) {
    std::vector<std::string> files;
    for (int position = 0; position <= count + 1; ++position) {
        const char* file = at(position);
        files.push_back(file != nullptr ? file : "-");
    }
    return files;
}

}  // namespace

TEST_CASE("the installer's and the remover's sequences") {
    // Position 0 and the one past the end name nothing. murrel.txt, which the
    // title writes, is deleted but never placed.
    CHECK(Sequence(installtools::CopiedFile, installtools::kCopiedFileCount) ==
          std::vector<std::string>{"-", "tollek\\tollek.ini", "tollek\\tollek.exe", "tollek\\xtras\\Quenlo.x32",
                                   "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir", "tollek\\Yantor.dll", "-"});
    CHECK(Sequence(installtools::DeletedFile, installtools::kInstalledFileCount) ==
          std::vector<std::string>{"-", "tollek\\tollek.ini", "tollek\\murrel.txt", "tollek\\tollek.exe",
                                   "tollek\\xtras\\Quenlo.x32", "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir",
                                   "tollek\\Yantor.dll", "-"});
}
