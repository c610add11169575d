/*
 * Answers message boxes on the calling thread without a user. AutoAnswerMessages installs a CBT
 * hook for that thread, the hook starts a timer on each message box as it is activated, and after
 * the delay the timer ends the dialog with the chosen button. The answer and the delay live in
 * globals that the hook and the timer share. Calling again replaces the hook, and Failed only
 * removes it.
 */
#include "platform/message_auto_answer.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

constexpr UINT_PTR kAnswerTimer = 0x7A11;
constexpr int kMessageTextId = 0xFFFF;  // the text control of a message box

HHOOK gHook = nullptr;
int gButton = IDYES;
UINT gDelay = 0;

bool IsMessageBox(HWND window) {
    char className[16] = {};
    return GetClassNameA(window, className, sizeof className) > 0 &&
           std::strcmp(className, "#32770") == 0 && GetDlgItem(window, kMessageTextId) != nullptr;
}

bool HasButton(HWND window, int id) {
    HWND button = GetDlgItem(window, id);
    return button != nullptr && IsWindowVisible(button);
}

void CALLBACK Answer(HWND window, UINT, UINT_PTR timer, DWORD) {
    // The timer is killed first so each activation is answered only once.
    KillTimer(window, timer);
    int button = gButton;
    if (!HasButton(window, button)) {
        // A box without the wanted button: acknowledge it with what it offers.
        static const int kOthers[] = {IDOK, IDCANCEL, IDNO, IDYES};
        // If the wanted button is missing, the first visible one in this order wins: OK, Cancel,
        // No, Yes.
        for (int other : kOthers) {
            if (HasButton(window, other)) {
                button = other;
                break;
            }
        }
    }
    EndDialog(window, button);
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (IsMessageBox(window)) {
            SetTimer(window, kAnswerTimer, gDelay, Answer);
        }
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

}  // namespace

void AutoAnswerMessages(MessageAnswer answer, unsigned delayMs) {
    if (gHook != nullptr) {
        UnhookWindowsHookEx(gHook);
        gHook = nullptr;
    }
    if (answer == MessageAnswer::Failed) {
        return;
    }
    gButton = answer == MessageAnswer::No ? IDNO : IDYES;
    gDelay = delayMs;
    gHook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
}

}  // namespace platform
