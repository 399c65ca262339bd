#include <windows.h>

#include <iostream>

#include "xtrarun.h"

int main(int argc, char** argv) {
    DWORD mode = 0;
    const bool terminal = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    return xtrarun::Run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr, terminal);
}
