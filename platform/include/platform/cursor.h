// The wait cursor while a long operation runs in a window's thread.
#pragma once

namespace platform {

// Shows the wait cursor from construction and puts the previous cursor back
// at destruction (natively there is no cursor: nothing happens).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    [[maybe_unused]] void* previous_ = nullptr;  // the cursor to put back (Windows)
};

}  // namespace platform
