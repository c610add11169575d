// DllMain of a driver library: hands the module to LibraryAttached when the
// library is loaded, and keeps the module handle again for every new thread.
#include "platform/library_entry.h"

#include <windows.h>

#include "platform/resources.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            platform::SetModuleHandle(module);
            platform::LibraryAttached(module);
            break;
        case DLL_THREAD_ATTACH:
            platform::SetModuleHandle(module);
            break;
        default:
            break;
    }
    return TRUE;
}
