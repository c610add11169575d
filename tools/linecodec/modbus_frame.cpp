/*
 * Decodes Modbus RTU frames in either direction and turns them into one line of text. The length
 * functions tell from a frame's first bytes how long its form must be. DecodeModbus copies the
 * bytes, checks the CRC, compares the length with that form, and only then fills the address,
 * quantity, value, registers or data through the request or reply field decoders. DescribeModbus
 * takes the request or reply wording by role, or reports a length mismatch instead.
 */
#include "modbus_frame.h"

#include <cstdio>

#include "modbus_crc.h"
#include "modbus_names.h"

namespace linecodec {
namespace {

// Lists of more than this many registers are cut off, and the rest are only counted.
constexpr size_t kRegistersShown = 12;

uint16_t Word(const uint8_t* bytes, size_t at) {
    // Big-endian, as Modbus sends words: bytes 12 34 give 0x1234. The caller must make sure byte
    // at + 1 exists.
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string Range(uint16_t first, uint16_t count) {
    // A count of 0 or 1 shows only the first address; first 0 with count 8 gives "0-7".
    if (count <= 1) return std::to_string(first);
    return std::to_string(first) + "-" + std::to_string(first + count - 1);
}

std::string RegisterList(const std::vector<uint16_t>& registers) {
    std::string text;
    for (size_t i = 0; i < registers.size() && i < kRegistersShown; ++i) {
        if (i != 0) text += ' ';
        text += Hex4(registers[i]);
    }
    if (registers.size() > kRegistersShown) {
        // With 15 registers, 12 are shown, followed by " ... (+3)".
        text += " ... (+" + std::to_string(registers.size() - kRegistersShown) + ")";
    }
    return text;
}

// Bytes 2-5 of a frame: the first address, then a quantity or a value.
void TakeAddressAndQuantity(ModbusFrame& f) {
    f.hasAddress = f.hasQuantity = true;
    f.address = Word(f.bytes.data(), 2);
    f.quantity = Word(f.bytes.data(), 4);
}

void TakeAddressAndValue(ModbusFrame& f) {
    f.hasAddress = f.hasValue = true;
    f.address = Word(f.bytes.data(), 2);
    f.value = Word(f.bytes.data(), 4);
}

// The fields of a request whose length matched its function's form.
void DecodeRequestFields(ModbusFrame& f) {
    const uint8_t* b = f.bytes.data();
    switch (f.function) {
        case 1:
        case 2:
        case 3:
        case 4:
            TakeAddressAndQuantity(f);
            break;
        case 5:
        case 6:
            TakeAddressAndValue(f);
            break;
        case 15:
        case 16:
            TakeAddressAndQuantity(f);
            if (f.function == 16) {
                // Byte 6 is the byte count, and registers are read in pairs starting at byte 7. A
                // count of 4 gives two registers, and an odd count drops its last byte. The 9 +
                // count length check makes sure those bytes exist.
                for (size_t i = 0; i + 1 < b[6]; i += 2) f.registers.push_back(Word(b, 7 + i));
            } else {
                // For function 15, the data bytes are packed coil bits.
                f.data.assign(b + 7, b + 7 + b[6]);
            }
            break;
        default:
            break;
    }
}

void DecodeReplyFields(ModbusFrame& f) {
    const uint8_t* b = f.bytes.data();
    switch (f.function) {
        case 1:
        case 2:
            // Byte 2 is the byte count. The 5 + count length check makes sure bytes 3 to 2 + count
            // exist.
            f.data.assign(b + 3, b + 3 + b[2]);
            break;
        case 3:
        case 4:
            // An odd byte count drops its last byte.
            for (size_t i = 0; i + 1 < b[2]; i += 2) f.registers.push_back(Word(b, 3 + i));
            break;
        case 5:
        case 6:
            // These replies echo the request, so the address and value sit at the request's
            // offsets.
            TakeAddressAndValue(f);
            break;
        case 15:
        case 16:
            // These replies echo the address and quantity that were written.
            TakeAddressAndQuantity(f);
            break;
        default:
            break;
    }
}

std::string DescribeRequest(const ModbusFrame& f) {
    const std::string name = ModbusFunctionName(f.function);
    switch (f.function) {
        case 1:
        case 2:
        case 3:
        case 4:
            // For example, address 0 with quantity 8 gives "read holding registers 0-7 (8)".
            return name + " " + Range(f.address, f.quantity) + " (" + std::to_string(f.quantity) +
                   ")";
        case 5:
            return name + " " + std::to_string(f.address) + " := " +
                   (f.value == 0xFF00 ? "on"
                    : f.value == 0    ? "off"
                                      : "0x" + Hex4(f.value));
        case 6:
            return name + " " + std::to_string(f.address) + " := " + Hex4(f.value);
        case 15:
            return name + " " + Range(f.address, f.quantity) + " (" + std::to_string(f.quantity) +
                   ") := " + HexBytes(f.data.data(), f.data.size());
        case 16:
            return name + " " + Range(f.address, f.quantity) + " (" + std::to_string(f.quantity) +
                   ") := " + RegisterList(f.registers);
        default:
            break;
    }
    // ModbusFunctionName returns "function" for a code it has no name for, so no parenthesised
    // name is added then. Function 8 gives "function 8 (diagnostics), data ...".
    const std::string named = name == "function" ? std::string() : " (" + name + ")";
    return "function " + std::to_string(f.function) + named +
           (f.bytes.size() > 4 ? ", data " + HexBytes(f.bytes.data() + 2, f.bytes.size() - 4)
                               : std::string());
}

std::string DescribeReply(const ModbusFrame& f) {
    char code[8];
    if (f.exception) {
        // The code is shown as two hex digits. Code 2 to function 3 gives "exception 02 illegal
        // data address (read holding registers)".
        std::snprintf(code, sizeof code, "%02X", f.exceptionCode);
        return std::string("exception ") + code + " " + ModbusExceptionName(f.exceptionCode) +
               " (" + ModbusFunctionName(f.function) + ")";
    }
    switch (f.function) {
        case 1:
        case 2:
            return "reply " + std::to_string(f.data.size()) +
                   " bytes of bits: " + HexBytes(f.data.data(), f.data.size());
        case 3:
        case 4:
            return "reply " + std::to_string(f.registers.size()) +
                   " registers: " + RegisterList(f.registers);
        case 5:
        case 6:
            return "reply " + std::to_string(f.address) + " := " + Hex4(f.value) + " done";
        case 15:
        case 16:
            return "reply " + Range(f.address, f.quantity) + " (" + std::to_string(f.quantity) +
                   ") written";
        default:
            break;
    }
    return "reply to function " + std::to_string(f.function) +
           (f.bytes.size() > 4 ? ", data " + HexBytes(f.bytes.data() + 2, f.bytes.size() - 4)
                               : std::string());
}

}  // namespace

int ModbusRequestLength(const uint8_t* bytes, size_t available) {
    // 0 means wait for more bytes; the function code is byte 1.
    if (available < 2) return 0;
    switch (bytes[1]) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            // Slave, function, four bytes of address and quantity or value, then the CRC.
            return 8;
        case 15:
        case 16:
            // Seven header bytes, plus the byte count at byte 6, plus the CRC. Writing 2 registers
            // gives a count of 4 and a length of 13.
            return available < 7 ? 0 : 9 + bytes[6];
        default:
            return -1;
    }
}

int ModbusReplyLength(const uint8_t* bytes, size_t available) {
    if (available < 2) return 0;
    // An exception reply is always slave, function with bit 7 set, code, and CRC.
    if ((bytes[1] & 0x80) != 0) return 5;
    switch (bytes[1]) {
        case 1:
        case 2:
        case 3:
        case 4:
            // Slave, function, count, data, CRC. Eight registers give a count of 16 and a length
            // of 21.
            return available < 3 ? 0 : 5 + bytes[2];
        case 5:
        case 6:
        case 15:
        case 16:
            return 8;
        default:
            return -1;
    }
}

ModbusFrame DecodeModbus(const uint8_t* bytes, size_t length, FrameRole role) {
    ModbusFrame f;
    f.role = role;
    f.bytes.assign(bytes, bytes + length);
    if (length >= 1) f.slave = bytes[0];
    if (length >= 2) {
        f.function = static_cast<uint8_t>(bytes[1] & 0x7F);
        // Bit 7 marks an exception only in a reply. In a request the bit is simply cleared from
        // the function.
        f.exception = role == FrameRole::Reply && (bytes[1] & 0x80) != 0;
    }
    f.crcOk = ModbusCrcMatches(bytes, length);
    const int expected = role == FrameRole::Request ? ModbusRequestLength(bytes, length)
                                                    : ModbusReplyLength(bytes, length);
    // A function of unknown form has no length to meet: its CRC stands for it.
    f.wellFormed = expected > 0 ? static_cast<size_t>(expected) == length : expected < 0 && f.crcOk;
    if (f.exception) {
        // The code is read only when the frame holds a byte for it.
        if (length >= 3) f.exceptionCode = bytes[2];
        return f;
    }
    // The field decoders index by the form's length, so they run only on frames that match it.
    if (!f.wellFormed) return f;
    if (role == FrameRole::Request) {
        DecodeRequestFields(f);
    } else {
        DecodeReplyFields(f);
    }
    return f;
}

std::string DescribeModbus(const ModbusFrame& f) {
    // Below two bytes there is no function to describe.
    if (f.bytes.size() < 2) return "fragment (" + std::to_string(f.bytes.size()) + " byte)";
    std::string text = "slave " + std::to_string(f.slave) + " ";
    // Exceptions are described from their code even when their length is wrong.
    if (!f.wellFormed && !f.exception) {
        return text + ModbusFunctionName(f.function) + " (function " + std::to_string(f.function) +
               "), " + std::to_string(f.bytes.size()) + " bytes: not the length of its form";
    }
    return text + (f.role == FrameRole::Request ? DescribeRequest(f) : DescribeReply(f));
}

std::string HexBytes(const uint8_t* bytes, size_t length) {
    std::string text;
    // Two hex digits and a space for each byte.
    text.reserve(length * 3);
    char two[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        if (i != 0) text += ' ';
        text += two;
    }
    return text;
}

}  // namespace linecodec
