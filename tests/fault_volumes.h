// The faults tests/fault_volumes.sh makes real, as a test program under it
// reaches them.
#pragma once

#include <windows.h>

#include <string>

// Writes a file into the folder's volume that leaves `left` bytes free;
// answers its path. Deleting it frees the space again.
std::wstring FillVolume(const std::wstring& folder, ULONGLONG left);

// Reads of the disc's file at RELATIVE (backslashes) fail after `bytes`
// bytes, from the next time it is opened.
void Scratch(const std::string& relative, unsigned long bytes);
// A clean disc again.
void CleanDisc();
