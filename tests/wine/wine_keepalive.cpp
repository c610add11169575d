// Keeps a Wine session warm for the test runs of one build tree: started once
// by wine-session.sh (detached), it brings up the service manager and the
// desktop with standard streams that lead nowhere, so that no test has to
// start them (and wait for them to let go of its output pipes). It then
// creates the ready file named by its argument and waits until the harness
// ends the session (wineserver -k).
#include <windows.h>

int main(int argc, char** argv) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager != nullptr) {
        CloseServiceHandle(manager);
    }
    HWND window = CreateWindowExA(0, "STATIC", "tervolan wine keepalive", WS_POPUP, 0, 0, 1, 1,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        return 1;
    }
    if (argc > 1) {
        HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready == INVALID_HANDLE_VALUE) {
            return 2;
        }
        CloseHandle(ready);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}
