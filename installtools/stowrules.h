// The installer's decisions about its inputs, apart from the calls that act on them.
#pragma once

namespace installtools {

// The drive number (1 for A to 26 for Z, 0 for none) of the current directory,
// given GetCurrentDirectoryA's answer for a kPathSize buffer and that buffer.
int DriveNumber(unsigned long queryResult, const char* currentDirectory);

// Whether a value from the information file names an entry inside the Startup
// folder: not empty, not starting with a separator, no colon, and no component
// that is empty once its trailing dots and spaces are dropped, which would
// name the folder itself or climb out of it. Read by whole characters of the
// ANSI code page, and refused when a first byte has no proper second byte.
bool NamesStartupEntry(const char* value);

// "%s\<Start Menu>\<Programs>\<Startup>\%s" with the Japanese folder names in
// half-width katakana of code page 932, one byte each; arguments: the Windows
// directory and the entry's name.
extern const char kStartupEntryFormat[];

}  // namespace installtools
