/*
 * Each register access goes through CardAddress to one host service call. Commands follow one
 * path: Send waits for the card with WaitReady (two PollUntil phases), writes the parameters and
 * then the code, and with waitAfter waits again. ReadMessage takes a message by clearing the flag
 * register, reading the parameters and status, and then clearing the status register.
 */
#include "card_access.h"

#include "framework/host_service.h"
#include "platform/clock.h"

namespace sorvik {

uint8_t SvpcCard::ReadRegister(uint32_t r) const {
    return framework::CardReadByte(CardAddress(base_, r));
}

void SvpcCard::WriteRegister(uint32_t r, uint8_t value) const {
    framework::CardWriteByte(CardAddress(base_, r), value);
}

void SvpcCard::ReadBlock(uint32_t r, uint8_t* buffer, uint32_t n) const {
    framework::CardReadBlock(CardAddress(base_, r), buffer, n);
}

void SvpcCard::WriteBlock(uint32_t r, const uint8_t* buffer, uint32_t n) const {
    framework::CardWriteBlock(CardAddress(base_, r), buffer, n);
}

// The time is looked at only after a read that did not show the value, so a
// card that is ready at once costs one read; exactly 2000 ms still polls once
// more.
bool SvpcCard::PollUntil(uint32_t r, uint8_t wanted) const {
    const uint32_t began = platform::TickCount();
    while (ReadRegister(r) != wanted) {
        if (platform::TickCount() - began > kHandshakePhaseMs) return false;
    }
    return true;
}

int32_t SvpcCard::WaitReady() const {
    // The command register must read 0 before the ready register is tested at all; a time-out in
    // either phase returns -1 at once.
    if (!PollUntil(kCommandRegister, 0)) return -1;
    if (!PollUntil(kReadyRegister, kReadyValue)) return -1;
    return 0;
}

int32_t SvpcCard::Send(bool waitAfter, uint8_t code, int parameterCount, uint8_t p1,
                       uint8_t p2) const {
    if (WaitReady() != 0) return -1;
    if (parameterCount >= 1) WriteRegister(kCommandParam1, p1);
    if (parameterCount >= 2) WriteRegister(kCommandParam2, p2);
    // The code is written last, after both parameters, so the command register changes only once
    // its parameters are in place.
    WriteRegister(kCommandRegister, code);
    if (waitAfter && WaitReady() != 0) return -1;
    return 0;
}

// The overloads differ only in how many parameter registers Send writes; unused parameters are
// passed as 0 and never written.
int32_t SvpcCard::SendCommand(bool waitAfter, uint8_t code) const {
    return Send(waitAfter, code, 0, 0, 0);
}

int32_t SvpcCard::SendCommand(bool waitAfter, uint8_t code, uint8_t p1) const {
    return Send(waitAfter, code, 1, p1, 0);
}

int32_t SvpcCard::SendCommand(bool waitAfter, uint8_t code, uint8_t p1, uint8_t p2) const {
    return Send(waitAfter, code, 2, p1, p2);
}

uint8_t SvpcCard::ReadMessage(CardMessage& message) const {
    // A flag of 0 returns at once; otherwise the flag is cleared before the parameters are read.
    if (ReadRegister(kMessageFlagRegister) == 0) return 0;
    WriteRegister(kMessageFlagRegister, 0);
    message.parameters[0] = ReadRegister(kParameter0Register);
    // One block of 1005..1007 lands as Parameter 2, 1, 3; 1 and 2 change places.
    uint8_t block[3] = {};
    ReadBlock(kParameter2Register, block, 3);
    message.parameters[1] = block[1];
    message.parameters[2] = block[0];
    message.parameters[3] = block[2];
    const uint8_t status = ReadRegister(kStatusRegister);
    // The status register is set back to 0 only after its value has been read.
    WriteRegister(kStatusRegister, 0);
    return status;
}

bool SvpcCard::CheckSignature() const {
    static constexpr char kSignature[] = "SV-PC";
    bool matches = true;
    // All five registers are read even after a mismatch; the loop never stops early.
    for (uint32_t i = 0; i < 5; ++i) {
        if (ReadRegister(kSignatureRegisters + i) != static_cast<uint8_t>(kSignature[i])) {
            matches = false;
        }
    }
    return matches;
}

}  // namespace sorvik
