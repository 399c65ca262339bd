// Entry point of the programs: there is no C runtime to call WinMain for us.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

extern "C" void WINAPI ProgramEntry() {
    char empty[1] = {'\0'};
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, empty, SW_SHOWDEFAULT)));
}
