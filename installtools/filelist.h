// The title's folders and files below the Windows directory, and the order in
// which the installer places and the remover deletes them.
#pragma once

namespace installtools {

constexpr unsigned long kPathSize = 260;  // MAX_PATH: every path buffer

struct InstalledFile {
    const char* relativePath;  // the same below the source root and the Windows directory
    int copyPosition;          // in the installer's sequence; 0: never placed
    int deletePosition;        // in the remover's sequence
};

constexpr int kInstalledFileCount = 7;
constexpr int kCopiedFileCount = 6;
extern const InstalledFile InstalledFileList[kInstalledFileCount];

// The relative path at a 1-based position of each program's sequence, or null.
const char* CopiedFile(int position);
const char* DeletedFile(int position);

// Formats of the two folders; the argument is the Windows directory.
extern const char kTitleFolderFormat[];
extern const char kExtensionFolderFormat[];

}  // namespace installtools
