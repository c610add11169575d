/*
 * Converts a request between its stored text and its record by walking the record as a run of 16-
 * and 32-bit fields, with kFieldWidths giving each field's size and therefore its offset. Parsing
 * and formatting step through the same widths in the same order, so a text written by one reads
 * back field for field through the other. The loaders start from the empty request, parse over it,
 * and let the table's check mark a refused request invalid.
 */
#include "request_text.h"

#include <cstdint>
#include <cstring>

#include "request_check.h"

namespace corvane {
namespace {

// The stored fields lie in the record in the order they are written, so each
// one is the next run of bytes: 2 bytes, or 4 for the address.
constexpr uint8_t kFieldWidths[kRequestFieldCount] = {2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2};
// Ten 2-byte fields and one 4-byte field; the assert ties this sum to the record's size so that
// the offsets stay inside it.
static_assert(sizeof(ExchangeRequest) == 2 * 10 + 4);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number that the digits at p spell, modulo 2^32; p moves past them.
// False when no digit stands at p.
bool ReadDigits(const char*& p, uint32_t& value) {
    if (!IsDigit(*p)) return false;
    value = 0;
    for (; IsDigit(*p); ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    return true;
}

void StoreField(ExchangeRequest& request, size_t offset, uint8_t width, uint32_t value) {
    auto* bytes = reinterpret_cast<uint8_t*>(&request);
    if (width == 2) {
        const auto low = static_cast<uint16_t>(value);
        // memcpy copies the value's bytes in the machine's own order, which FieldValue reads back
        // the same way.
        std::memcpy(bytes + offset, &low, 2);
    } else {
        std::memcpy(bytes + offset, &value, 4);
    }
}

uint32_t FieldValue(const ExchangeRequest& request, size_t offset, uint8_t width) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    if (width == 2) {
        uint16_t value = 0;
        std::memcpy(&value, bytes + offset, 2);
        return value;
    }
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

void Load(const char* text, ExchangeRequest& request,
          ValidationResult (*check)(const ExchangeRequest&)) {
    request = kEmptyRequest;
    if (text == nullptr || text[0] == '\0') return;
    // A partly read text keeps the fields read before the failure, laid over the empty request;
    // only the function is reset.
    if (!ParseRequestText(text, request)) request.function = kEmptyFunction;
    if (check(request) != kRequestGood) request.function = kInvalidFunction;
}

}  // namespace

bool ParseRequestText(const char* text, ExchangeRequest& request) {
    if (text == nullptr) return false;
    const char* p = text;
    size_t offset = 0;
    for (size_t field = 0; field < kRequestFieldCount; ++field) {
        if (field != 0) {
            if (*p != ',') return false;
            ++p;
        }
        uint32_t value = 0;
        if (!ReadDigits(p, value)) return false;
        StoreField(request, offset, kFieldWidths[field], value);
        offset += kFieldWidths[field];
    }
    return true;
}

bool FormatRequestText(const ExchangeRequest& request, char* text, size_t size) {
    if (text == nullptr || size == 0) return false;
    text[0] = '\0';
    if (request.function <= 0) return false;
    size_t used = 0;
    size_t offset = 0;
    for (size_t field = 0; field < kRequestFieldCount; ++field) {
        char digits[10];  // 4294967295 at most
        size_t count = 0;
        // The loop runs at least once so that 0 is written as "0"; digits come out lowest first
        // and are copied back in reverse, so 305 is collected as '5','0','3'.
        for (uint32_t value = FieldValue(request, offset, kFieldWidths[field]);
             count == 0 || value != 0; value /= 10) {
            digits[count++] = static_cast<char>('0' + value % 10);
        }
        const size_t needed = count + (field != 0 ? 1 : 0);
        // Requiring used + needed to stay below size keeps one byte for the terminator; a text
        // that does not fit is emptied rather than left cut short.
        if (used + needed >= size) {
            text[0] = '\0';
            return false;
        }
        if (field != 0) text[used++] = ',';
        while (count > 0) text[used++] = digits[--count];
        offset += kFieldWidths[field];
    }
    text[used] = '\0';
    return true;
}

void LoadReadRequest(const char* text, ExchangeRequest& request) {
    Load(text, request, CheckReadRequest);
}

void LoadWriteRequest(const char* text, ExchangeRequest& request) {
    Load(text, request, CheckWriteRequest);
}

}  // namespace corvane
