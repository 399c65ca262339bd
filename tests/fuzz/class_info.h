// The class information a module hands the host: a block of 40-byte rows,
// each a class ID and an interface ID with their versions.
#pragma once

namespace fuzz {

// The first row of the block that is not as it must be: each class's row
// with the class-factory ID, then its interface's row, each of version 1;
// a null terminator. -1 when every row is right.
int WrongClassInfoRow(const void* block);

}  // namespace fuzz
