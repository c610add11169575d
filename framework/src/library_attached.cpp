// What the framework does when the platform reports the library loaded.
#include "framework/driver.h"
#include "platform/library_entry.h"

void platform::LibraryAttached(void* module) { framework::LibraryLoaded(module); }
