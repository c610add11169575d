/*
 * Turns numeric system error codes into readable text for messages about ports, INI files and
 * libraries. kSystemErrors pairs each code with its symbolic name and a short explanation.
 * FindSystemError searches it by binary search, DescribeSystemError builds the text from what it
 * finds, and SystemErrorOfResult takes such a code out of a 32-bit result so that it can be
 * described.
 */
#include "refhost/system_errors.h"

#include <algorithm>
#include <iterator>

namespace refhost {
namespace {

// The codes that opening, configuring, reading and writing a serial port, an
// INI file or a library can give; by code.
constexpr SystemError kSystemErrors[] = {
    {1, "ERROR_INVALID_FUNCTION", "incorrect function (not a serial device)"},
    {2, "ERROR_FILE_NOT_FOUND", "file not found (no such port)"},
    {3, "ERROR_PATH_NOT_FOUND", "path not found"},
    {4, "ERROR_TOO_MANY_OPEN_FILES", "too many open files"},
    {5, "ERROR_ACCESS_DENIED", "access denied (the port is in use)"},
    {6, "ERROR_INVALID_HANDLE", "invalid handle"},
    {8, "ERROR_NOT_ENOUGH_MEMORY", "not enough memory"},
    {13, "ERROR_INVALID_DATA", "invalid data"},
    {14, "ERROR_OUTOFMEMORY", "out of memory"},
    {20, "ERROR_BAD_UNIT", "device not found"},
    {21, "ERROR_NOT_READY", "device not ready"},
    {22, "ERROR_BAD_COMMAND", "the device does not know the command"},
    {23, "ERROR_CRC", "data error (CRC)"},
    {24, "ERROR_BAD_LENGTH", "bad length"},
    {29, "ERROR_WRITE_FAULT", "write fault"},
    {30, "ERROR_READ_FAULT", "read fault"},
    {31, "ERROR_GEN_FAILURE", "the device is not functioning"},
    {32, "ERROR_SHARING_VIOLATION", "in use by another process"},
    {33, "ERROR_LOCK_VIOLATION", "locked by another process"},
    {50, "ERROR_NOT_SUPPORTED", "not supported by the device"},
    {55, "ERROR_DEV_NOT_EXIST", "the device does not exist"},
    {87, "ERROR_INVALID_PARAMETER", "invalid parameter (a line setting the port refuses)"},
    {110, "ERROR_OPEN_FAILED", "cannot open"},
    {121, "ERROR_SEM_TIMEOUT", "time-out"},
    {122, "ERROR_INSUFFICIENT_BUFFER", "buffer too small"},
    {123, "ERROR_INVALID_NAME", "invalid name"},
    {126, "ERROR_MOD_NOT_FOUND", "library not found"},
    {127, "ERROR_PROC_NOT_FOUND", "function not found in the library"},
    {170, "ERROR_BUSY", "busy"},
    {193, "ERROR_BAD_EXE_FORMAT", "not a library for this system"},
    {433, "ERROR_NO_SUCH_DEVICE", "no such device"},
    {995, "ERROR_OPERATION_ABORTED", "operation aborted"},
    {996, "ERROR_IO_INCOMPLETE", "I/O not complete"},
    {997, "ERROR_IO_PENDING", "I/O pending"},
    {1117, "ERROR_IO_DEVICE", "I/O device error"},
    {1167, "ERROR_DEVICE_NOT_CONNECTED", "device not connected"},
    {1460, "ERROR_TIMEOUT", "time-out"},
};

}  // namespace

// lower_bound stops at the first entry whose code is not below the one wanted, so the table must
// stay sorted by code with no code twice; a code between entries, such as 7, lands on 8, fails the
// equality test and gives nullptr.
const SystemError* FindSystemError(uint32_t code) {
    const auto* end = std::end(kSystemErrors);
    const auto* found = std::lower_bound(
        std::begin(kSystemErrors), end, code,
        [](const SystemError& entry, uint32_t wanted) { return entry.code < wanted; });
    return found != end && found->code == code ? found : nullptr;
}

// Code 5 gives "error 5 ERROR_ACCESS_DENIED: access denied (the port is in use)"; code 7, absent
// from the table, gives just "error 7".
std::string DescribeSystemError(uint32_t code) {
    std::string text = "error " + std::to_string(code);
    if (const SystemError* error = FindSystemError(code)) {
        text += std::string(" ") + error->name + ": " + error->text;
    }
    return text;
}

bool SystemErrorOfResult(int32_t result, uint32_t* code) {
    const auto bits = static_cast<uint32_t>(result);
    // A code is held only when the top bit is set and bits 16 to 30 are clear: 0x80000005 gives 5,
    // while 0x80070005 or any non-negative result gives false.
    if ((bits & 0x80000000u) == 0 || (bits & 0x7FFF0000u) != 0) return false;
    if (code != nullptr) *code = bits & 0xFFFFu;
    return true;
}

}  // namespace refhost
