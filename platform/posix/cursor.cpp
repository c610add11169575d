/*
 * No wait cursor exists natively: constructing and destroying one does nothing.
 */
#include "platform/cursor.h"

namespace platform {

WaitCursor::WaitCursor() = default;
WaitCursor::~WaitCursor() = default;

}  // namespace platform
