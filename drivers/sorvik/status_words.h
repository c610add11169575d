// The six status words from worderr on: the network state, the status of the
// latest card message and its four bytes. Written only where the host's word
// table has them, whatever worderr says.
#pragma once

#include <cstdint>

#include "card_access.h"
#include "sorvik_instance.h"

namespace sorvik {

enum StatusWord : uint32_t {
    kStateWord = 0,
    kMessageStatusWord = 1,
    kParameter0Word = 2,  // then Parameter 1, 2, 3
};
inline constexpr uint32_t kStatusWordCount = 6;

// Word worderr + which, as far as the host's word table reaches.
void WriteStatusWord(const SorvikInstance& instance, uint32_t which, uint8_t value);
// Words worderr + 2 to + 5: the message's four bytes.
void WriteMessageWords(const SorvikInstance& instance, const CardMessage& message);

}  // namespace sorvik
