// DllMain of a driver library: hands the module to the framework when the
// library is loaded, and keeps the module handle again for every new thread.
#include <windows.h>

#include "framework/driver.h"
#include "platform/resources.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            framework::LibraryLoaded(module);
            break;
        case DLL_THREAD_ATTACH:
            platform::SetModuleHandle(module);
            break;
        default:
            break;
    }
    return TRUE;
}
