/*
 * Keeps one table of the title's files with a separate sequence for copying and for deleting, each
 * searched by position and not by row: position 2 is tollek.exe when copying but murrel.txt when
 * deleting.
 */
#include "installtools/filelist.h"

namespace installtools {

const InstalledFile InstalledFileList[kInstalledFileCount] = {
    {"tollek\\tollek.ini", 1, 1},
    {"tollek\\murrel.txt", 0, 2},
    {"tollek\\tollek.exe", 2, 3},
    {"tollek\\xtras\\Quenlo.x32", 3, 4},
    {"tollek\\xtras\\Ferrit.x32", 4, 5},
    {"tollek\\brenwick.dir", 5, 6},
    {"tollek\\Yantor.dll", 6, 7},
};

const char kTitleFolderFormat[] = "%s\\tollek";
const char kExtensionFolderFormat[] = "%s\\tollek\\xtras";

const char* CopiedFile(int position) {
    for (const InstalledFile& file : InstalledFileList) {
        // Position 0 marks a file never placed, so asking for 0 must not find it.
        if (position != 0 && file.copyPosition == position) return file.relativePath;
    }
    return nullptr;
}

const char* DeletedFile(int position) {
    for (const InstalledFile& file : InstalledFileList) {
        if (position != 0 && file.deletePosition == position) return file.relativePath;
    }
    return nullptr;
}

}  // namespace installtools
