#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

#include "tools/xtrarun.h"

// Wide arguments, so that none is lost to the ANSI code page before xtrarun
// can say which one it cannot hold.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int k = 1; k < argc; ++k) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[k], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? size : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[k], -1, &arg[0], size, nullptr, nullptr);
        arg.resize(arg.size() - 1);
        args.push_back(arg);
    }
    // Bytes as they are: LF line ends for Unix terminals and pipes, the table
    // byte for byte, and no end of input at a Ctrl-Z byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Whole texts reach a console at once: written a byte at a time, as the C
    // runtime writes unbuffered streams, a double-byte character falls apart.
    static char outBuffer[4096];
    static char errBuffer[4096];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    std::setvbuf(stderr, errBuffer, _IOFBF, sizeof errBuffer);
    DWORD mode = 0;
    xtrarun::Console console;
    console.input = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    console.output = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    console.error = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    console.inputCodePage = GetConsoleCP();
    console.outputCodePage = GetConsoleOutputCP();
    return xtrarun::Run(args, std::cin, std::cout, std::cerr, console);
}
