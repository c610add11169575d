/*
 * Serves transfer calls from a Modbus TCP server, turning each into libmodbus requests through
 * staging arrays. SpanOf maps a call to a first item and count in the server table's unit and
 * rejects spans past address 65535. Ready connects on demand and sets the unit id, and the read
 * and write helpers split a span into chunks libmodbus accepts. Read and Write handle buffer
 * packing, BCD and byte halves around those helpers, and Failure maps errors to a status, dropping
 * the connection when the transport failed.
 */
#include "modbus_channel.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "applicom.h"
#include "buffer_layout.h"

namespace applicomsim {

namespace {

constexpr uint32_t kTableItems = 65536;  // addresses 0 to 65535 in each table

// Only bit areas reach IsCoils, so IBit is the one read as discrete inputs; likewise only IByte
// and IWord go to input registers.
bool IsCoils(Area area) { return area == Area::Bit || area == Area::QBit; }
bool IsInputRegisters(Area area) { return area == Area::IByte || area == Area::IWord; }

}  // namespace

ModbusChannel::ModbusChannel(const std::string& host, const std::string& port, int timeoutMs) {
    context_ = modbus_new_tcp_pi(host.c_str(), port.c_str());
    if (context_ == nullptr) throw std::runtime_error("libmodbus: cannot create a TCP context");
    const auto ms = static_cast<uint32_t>(timeoutMs);
    // Split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
    modbus_set_response_timeout(context_, ms / 1000, ms % 1000 * 1000);
}

ModbusChannel::~ModbusChannel() {
    modbus_close(context_);
    modbus_free(context_);
}

bool ModbusChannel::SpanOf(const FunctionInfo& function, uint32_t address, uint32_t count,
                           Span* span) {
    uint64_t first = address;
    uint64_t items = count;
    switch (function.layout) {
        case Layout::Bits:
        case Layout::Words:
        case Layout::BcdWords:
            break;
        case Layout::BitBytes:
            first *= 8;
            items *= 8;
            break;
        // Bytes 3 to 6 (address 3, count 4) lie in registers 1 to 3: first 1, items (3 + 4 - 1) /
        // 2 - 1 + 1 = 3.
        case Layout::Bytes:  // byte 2r is the low half of register r
            first = address / 2;
            items = count == 0 ? 0 : (uint64_t{address} + count - 1) / 2 - first + 1;
            break;
        case Layout::DoubleWords:
        case Layout::Floats:
            items *= 2;
            break;
    }
    // 64-bit values keep this test from wrapping; a span ending exactly at 65536 is accepted.
    if (first >= kTableItems || items > kTableItems - first) return false;
    *span = {static_cast<uint32_t>(first), static_cast<uint32_t>(items)};
    return true;
}

bool ModbusChannel::Ready(uint16_t equipment) {
    if (!connected_) {
        if (modbus_connect(context_) != 0) return false;
        connected_ = true;
    }
    // One context serves every equipment, so the unit id is set on each call; a failed connect
    // leaves connected_ false for the next call to retry.
    modbus_set_slave(context_, equipment);
    return true;
}

uint16_t ModbusChannel::Failure() {
    // errno is copied before modbus_close can change it. EMBXILADD is the illegal-address
    // exception, and the other Modbus exception codes become a refusal.
    const int error = errno;
    if (error == EMBXILADD) return APPLICOM_STATUS_ADDRESS_RANGE;
    if (error > MODBUS_ENOBASE && error <= EMBXGTAR) return APPLICOM_STATUS_REFUSED;
    // No answer, or an answer that makes no sense: start again on a fresh
    // connection so that a late reply cannot pass for the next one's.
    modbus_close(context_);
    connected_ = false;
    return APPLICOM_STATUS_NO_ANSWER;
}

uint16_t ModbusChannel::ReadBits(Area area, Span span) {
    for (uint32_t done = 0; done < span.items;) {
        const int chunk =
            static_cast<int>(std::min<uint32_t>(MODBUS_MAX_READ_BITS, span.items - done));
        const int address = static_cast<int>(span.first + done);
        // Each chunk lands in bits_ at offset done, one byte per bit; a short count counts as a
        // failure.
        const int got = IsCoils(area)
                            ? modbus_read_bits(context_, address, chunk, &bits_[done])
                            : modbus_read_input_bits(context_, address, chunk, &bits_[done]);
        if (got != chunk) return Failure();
        done += static_cast<uint32_t>(chunk);
    }
    return APPLICOM_STATUS_OK;
}

uint16_t ModbusChannel::ReadRegisters(Area area, Span span) {
    for (uint32_t done = 0; done < span.items;) {
        const int chunk =
            static_cast<int>(std::min<uint32_t>(MODBUS_MAX_READ_REGISTERS, span.items - done));
        const int address = static_cast<int>(span.first + done);
        const int got =
            IsInputRegisters(area)
                ? modbus_read_input_registers(context_, address, chunk, &registers_[done])
                : modbus_read_registers(context_, address, chunk, &registers_[done]);
        if (got != chunk) return Failure();
        done += static_cast<uint32_t>(chunk);
    }
    return APPLICOM_STATUS_OK;
}

uint16_t ModbusChannel::WriteBits(Span span) {
    for (uint32_t done = 0; done < span.items;) {
        const int chunk =
            static_cast<int>(std::min<uint32_t>(MODBUS_MAX_WRITE_BITS, span.items - done));
        // Always coils, since the function table writes bits only to bit and qbit.
        if (modbus_write_bits(context_, static_cast<int>(span.first + done), chunk, &bits_[done]) !=
            chunk) {
            return Failure();
        }
        done += static_cast<uint32_t>(chunk);
    }
    return APPLICOM_STATUS_OK;
}

uint16_t ModbusChannel::WriteRegisters(Span span) {
    for (uint32_t done = 0; done < span.items;) {
        const int chunk =
            static_cast<int>(std::min<uint32_t>(MODBUS_MAX_WRITE_REGISTERS, span.items - done));
        if (modbus_write_registers(context_, static_cast<int>(span.first + done), chunk,
                                   &registers_[done]) != chunk) {
            return Failure();
        }
        done += static_cast<uint32_t>(chunk);
    }
    return APPLICOM_STATUS_OK;
}

uint16_t ModbusChannel::Read(uint16_t, uint16_t equipment, const FunctionInfo& function,
                             uint32_t address, uint32_t count, uint16_t* buffer) {
    Span span{};
    // Checked before connecting, so an out-of-range call never touches the network.
    if (!SpanOf(function, address, count, &span)) return APPLICOM_STATUS_ADDRESS_RANGE;
    if (!Ready(equipment)) return APPLICOM_STATUS_NO_ANSWER;
    const bool bits = function.layout == Layout::Bits || function.layout == Layout::BitBytes;
    const uint16_t status =
        bits ? ReadBits(function.area, span) : ReadRegisters(function.area, span);
    if (status != APPLICOM_STATUS_OK) return status;
    // A register above 9999 has no four-digit BCD form; checked before the buffer is cleared, so
    // such a read leaves it unwritten.
    if (function.layout == Layout::BcdWords) {
        for (uint32_t i = 0; i < count; ++i) {
            if (registers_[i] > 9999) return APPLICOM_STATUS_NOT_BCD;
        }
    }
    std::memset(buffer, 0, BufferWords(function.layout, count) * sizeof(uint16_t));
    switch (function.layout) {
        case Layout::Bits:
        case Layout::BitBytes:
            // For BitBytes span.items is eight times count, so the server's bits fill the buffer
            // bytes in order.
            for (uint32_t i = 0; i < span.items; ++i) SetBufferBit(buffer, i, bits_[i] != 0);
            break;
        case Layout::Bytes:
            for (uint32_t i = 0; i < count; ++i) {
                // The first register may begin with an unwanted low byte, so staging byte address
                // % 2 + i holds requested byte i: for address 3, byte 0 is the high half of the
                // first register.
                SetBufferByte(buffer, i, BufferByte(registers_.data(), address % 2 + i));
            }
            break;
        case Layout::Words:
        case Layout::DoubleWords:
        case Layout::Floats:
            std::copy_n(registers_.begin(), span.items, buffer);
            break;
        case Layout::BcdWords:
            for (uint32_t i = 0; i < count; ++i) ToBcd(registers_[i], &buffer[i]);
            break;
    }
    return APPLICOM_STATUS_OK;
}

uint16_t ModbusChannel::Write(uint16_t, uint16_t equipment, const FunctionInfo& function,
                              uint32_t address, uint32_t count, const uint16_t* buffer) {
    Span span{};
    if (!SpanOf(function, address, count, &span)) return APPLICOM_STATUS_ADDRESS_RANGE;
    // Staging is filled before connecting, so a bad BCD value fails with no network traffic.
    switch (function.layout) {
        case Layout::Bits:
        case Layout::BitBytes:
            for (uint32_t i = 0; i < span.items; ++i) bits_[i] = BufferBit(buffer, i) ? 1 : 0;
            break;
        case Layout::Bytes:
            break;  // needs the registers it shares with bytes it keeps: below
        case Layout::Words:
        case Layout::DoubleWords:
        case Layout::Floats:
            std::copy_n(buffer, span.items, registers_.begin());
            break;
        case Layout::BcdWords:
            for (uint32_t i = 0; i < count; ++i) {
                if (!FromBcd(buffer[i], &registers_[i])) return APPLICOM_STATUS_NOT_BCD;
            }
            break;
    }
    if (!Ready(equipment)) return APPLICOM_STATUS_NO_ANSWER;
    if (function.layout == Layout::Bits || function.layout == Layout::BitBytes) {
        return WriteBits(span);
    }
    if (function.layout == Layout::Bytes && span.items > 0) {
        // A first byte in a high half or a last byte in a low half shares its
        // register with a byte that stays: read those registers first.
        const bool oddStart = address % 2 != 0;
        // The last byte is address + count - 1, so an odd address + count puts it in a low half
        // whose high half must be kept.
        const bool oddEnd = (address + count) % 2 != 0;
        if (oddStart || oddEnd) {
            // Both edge registers are read whenever either edge is odd: the first by area, the
            // last from holding registers. Middle registers are fully overwritten, so they are
            // never read. Example: address 3, count 4 reads registers 1 and 3 into staging 0 and
            // 2.
            const uint16_t status = ReadRegisters(function.area, {span.first, 1});
            if (status != APPLICOM_STATUS_OK) return status;
            if (span.items > 1) {
                const uint32_t last = span.items - 1;
                if (modbus_read_registers(context_, static_cast<int>(span.first + last), 1,
                                          &registers_[last]) != 1) {
                    return Failure();
                }
            }
        }
        // Requested bytes then overwrite their staging halves, leaving the kept halves as the
        // server had them.
        for (uint32_t i = 0; i < count; ++i) {
            SetBufferByte(registers_.data(), address % 2 + i, BufferByte(buffer, i));
        }
    }
    return WriteRegisters(span);
}

uint16_t ModbusChannel::Identify(uint16_t, uint16_t equipment, char (&type)[kIdentTextBytes]) {
    if (!Ready(equipment)) return APPLICOM_STATUS_NO_ANSWER;
    uint8_t report[MODBUS_MAX_PDU_LENGTH] = {};
    const int length = modbus_report_slave_id(context_, sizeof report, report);
    if (length < 0) return Failure();
    // The report starts with the server's id and run indicator; the text
    // after them names the server.
    static constexpr char kPrefix[] = "MODBUS ";
    std::memset(type, ' ', sizeof type);
    std::memcpy(type, kPrefix, sizeof kPrefix - 1);
    size_t out = sizeof kPrefix - 1;
    // Keeps printable ASCII bytes from index 2 on until the report or type runs out; the rest of
    // type stays spaces, with no NUL.
    for (int i = 2; i < length && out < sizeof type; ++i) {
        if (report[i] >= 0x20 && report[i] < 0x7F) type[out++] = static_cast<char>(report[i]);
    }
    return APPLICOM_STATUS_OK;
}

}  // namespace applicomsim
