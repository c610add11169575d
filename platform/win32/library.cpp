/*
 * Wraps a dynamically loaded module: Load first releases any module held before, then stores
 * either the new handle or an error text that includes the system message for the failure. Symbol
 * looks names up in the held module, and Unload, which the destructor also runs, frees it.
 */
#include "platform/library.h"

#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

std::string SystemMessage(DWORD code) {
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    // Strips the trailing line breaks, spaces and full stops that system messages end with, so the
    // text reads well inside the parenthesised form.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    char number[32];
    std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(code));
    // When the system has no text for the code, only "error N" is returned.
    return length > 0 ? std::string(text) + " (" + number + ")" : std::string(number);
}

}  // namespace

Library::~Library() { Unload(); }

bool Library::Load(const char* name) {
    Unload();
    error_.clear();
    if (name == nullptr || name[0] == '\0') {
        error_ = "no library named";
        return false;
    }
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) {
        error_ = std::string("cannot load ") + name + ": " + SystemMessage(GetLastError());
        return false;
    }
    handle_ = module;
    return true;
}

void* Library::Symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void Library::Unload() {
    if (handle_ != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

}  // namespace platform
