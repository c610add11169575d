// The load of a driver library. The platform's library entry (DllMain on
// Windows, a load-time constructor natively; linked into driver libraries
// only) keeps the module handle and calls LibraryAttached once, when the
// library is loaded into a process. The library's own code defines
// LibraryAttached: the framework does, for every driver.
#pragma once

namespace platform {

void LibraryAttached(void* module);

}  // namespace platform
