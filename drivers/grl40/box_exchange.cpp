#include "box_exchange.h"

#include "box_link.h"

namespace grl40 {

namespace {

BoxState box{};  // all outputs off when the library loads

constexpr int kProbedPorts[] = {1, 2};

uint16_t ComposeOutputWord() {
    uint16_t word = 0;
    for (int i = 0; i < kBoxOutputs; ++i) {
        if (box.outputImage[i] != 0) word = static_cast<uint16_t>(word | (1u << i));
    }
    return word;
}

}  // namespace

BoxState& Box() { return box; }

void SwitchAllOutputsOff() {
    for (uint8_t& output : box.outputImage) output = 0;
}

int32_t BoxExchange() {
    box.replyValid = false;
    const uint16_t outputs = ComposeOutputWord();
    if (!BoxPortIsOpen()) return -1;  // closed: nothing is queued, nothing is read

    DiscardQueues();
    SendByte(static_cast<uint8_t>(outputs & 0xFFu));
    SendByte(static_cast<uint8_t>(outputs >> 8));  // bit 7 is 0: output 15 does not exist

    const int32_t b0 = ReadReplyByte();
    if (b0 < 0) return -1;
    box.inputWord = static_cast<uint16_t>(b0);

    const int32_t b1 = ReadReplyByte();
    if (b1 < 0) return -1;  // inputWord holds b0 alone; replyValid stays false
    box.inputWord = static_cast<uint16_t>(b0 + 256 * b1);
    box.replyValid = true;
    return 0;
}

int32_t BoxProbe() {
    for (int port : kProbedPorts) {
        if (BoxOpenPort(port) != 0) continue;  // did not open: next port
        if (BoxExchange() == 0) return 0;      // the box answers here: keep it open
        BoxClosePort();
    }
    return -1;
}

}  // namespace grl40
