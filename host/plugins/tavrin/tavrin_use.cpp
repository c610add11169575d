/*
 * Copies a loaded tavrin record into TavrinSettings and works out, for each request, its register
 * count, its size check, its host-variable span and a readable description. SettingsOfRecord walks
 * the record's three linked lists in order and numbers each entry from 0; the checks use these
 * positions as settings-key rows and Decode uses them as request indexes. Registers feeds
 * TooLarge, both gate Span, and Span feeds Variables and Describe. A request that is not sent or
 * is too large therefore claims no host variables.
 */
#include "tavrin_use.h"

#include <cstring>

#include "tavrin_instance.h"

namespace refhost::tavrin_plugin {
namespace {

// A count of 1 or less shows only the first number: Numbers(5, 3) is "5..7" and Numbers(5, 1) is
// "5".
std::string Numbers(int64_t first, int64_t count) {
    if (count <= 1) return std::to_string(first);
    return std::to_string(first) + ".." + std::to_string(first + count - 1);
}

// Function 4 names input registers; 3 and 16 name holding registers. Only the low 16 bits of
// varescl form the address, so 65536 shows as 0.
std::string SlaveRegisters(const Request& r, int64_t registers) {
    const char* kind = r.function == 4 ? "input register" : "holding register";
    const int64_t address = r.varescl & 0xFFFF;
    return std::string(kind) + (registers == 1 ? " " : "s ") + Numbers(address, registers) +
           " of slave " + std::to_string(r.slave);
}

Frame FrameOf(const ::tavrin::FrameEntry& entry, int32_t position) {
    Frame frame;
    frame.position = position;
    frame.slave = entry.escl;
    frame.function = entry.fonc;
    frame.periode = entry.periode;
    frame.timeout = entry.timeout;
    // strnlen bounds the copy by the field's size, so a text that fills the field with no
    // terminator is read whole and no further.
    frame.text.assign(entry.trame, strnlen(entry.trame, sizeof entry.trame));
    return frame;
}

}  // namespace

// Bit variables pack 16 to a register, rounded up: a read of 20 inputs makes (20+15)/16 = 2
// registers, and words take one register each. Inputs count as bits only for reads, and outputs
// only for writes.
int64_t Request::Registers() const {
    if (nbvar < 0) return -1;
    const bool bits = Read() ? typevarexe == kVariableInputs : typevarexe == kVariableOutputs;
    return bits ? (int64_t{nbvar} + 15) / 16 : nbvar;
}

// A negative count also counts as too large, so every request with nbvar < 0 is refused here.
bool Request::TooLarge() const {
    const int64_t registers = Registers();
    return registers < 0 || registers > (Write() ? kMaxWriteRegisters : kMaxReadRegisters);
}

bool Request::Variables(VariableUse* use) const {
    if (!Span(use)) return false;
    use->what = "request " + std::to_string(position) + ": " + Describe();
    return true;
}

// Returns false without touching use for a request the cycle never sends, one that is too large,
// or one with a negative host address.
bool Request::Span(VariableUse* use) const {
    if (!Sent() || TooLarge() || varexe < 0) return false;
    const int64_t registers = Registers();
    if (Read()) {
        // Bit reads store whole registers: 16 inputs each.
        const bool bits = typevarexe == kVariableInputs;
        use->kind = bits ? VariableKind::Input : VariableKind::Word;
        use->count = static_cast<uint64_t>(bits ? registers * 16 : registers);
    } else {
        const bool bits = typevarexe == kVariableOutputs;
        use->kind = bits ? VariableKind::Output : VariableKind::Word;
        // Writes of outputs likewise cover whole registers, 16 outputs to each.
        use->count = static_cast<uint64_t>(bits ? registers * 16 : registers);
    }
    use->first = static_cast<uint32_t>(varexe);
    return true;
}

std::string Request::Describe() const {
    if (!Sent()) {
        return "function " + std::to_string(function) + " to slave " + std::to_string(slave) +
               " (never sent)";
    }
    const int64_t registers = Registers();
    if (TooLarge()) {
        return std::string(Read() ? "read" : "write") + " of " + std::to_string(nbvar) +
               " variables from slave " + std::to_string(slave) + " (too large: never sent)";
    }
    VariableUse use;
    Span(&use);
    const std::string variables = std::string(VariableKindName(use.kind)) + "s " +
                                  Numbers(use.first, static_cast<int64_t>(use.count));
    // The arrow follows the data: a read goes from slave registers to host variables, a write the
    // other way.
    if (Read()) return "read " + SlaveRegisters(*this, registers) + " -> " + variables;
    return "write " + variables + " -> " + SlaveRegisters(*this, registers);
}

TavrinSettings SettingsOfRecord(const void* record) {
    // The record must be a tavrin TavrinInstance as tavrin's settings description loads it; each
    // list ends at a null next.
    const auto& r = *static_cast<const ::tavrin::TavrinInstance*>(record);
    TavrinSettings s;
    s.fromFile = true;
    s.port = r.port;
    s.speed = r.speed;
    s.parity = r.parity;
    s.format = r.format;
    s.stop = r.stop;
    s.errorWord = r.errorWord;
    // Each of the three lists restarts at position 0, matching the rows its keys use.
    int32_t position = 0;
    for (const ::tavrin::RequestEntry* e = r.requests; e != nullptr; e = e->next) {
        Request q;
        q.position = position++;
        q.slave = e->numescl;
        q.function = e->numfonc;
        q.varexe = e->varexe;
        q.varescl = e->varescl;
        q.nbvar = e->nbvar;
        q.typevarexe = e->typevarexe;
        q.periode = e->periode;
        q.timeout = e->timeout;
        s.requests.push_back(q);
    }
    position = 0;
    for (const ::tavrin::FrameEntry* e = r.watchdogs; e != nullptr; e = e->next) {
        s.watchdogs.push_back(FrameOf(*e, position++));
    }
    position = 0;
    for (const ::tavrin::FrameEntry* e = r.initFrames; e != nullptr; e = e->next) {
        s.initFrames.push_back(FrameOf(*e, position++));
    }
    return s;
}

TavrinSettings DefaultSettings() {
    TavrinSettings s;
    s.port = -1;  // the first port that opens: not known before the create
    s.speed = 9600;
    s.requests.push_back(Request{});
    s.watchdogs.push_back(Frame{});
    s.initFrames.push_back(Frame{});
    return s;
}

std::string PortName(int32_t port) {
    if (port >= 1 && port <= 9) return "COM" + std::to_string(port);
    return "port " + std::to_string(port);
}

}  // namespace refhost::tavrin_plugin
