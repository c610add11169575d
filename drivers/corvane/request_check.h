// The limits a request must respect, and the checks that test a request
// against them (used by the loader and by the request dialogs).
#pragma once

#include <cstdint>

#include "corvane_instance.h"

namespace corvane {

// The first test that fails gives the result; the tests run in this order.
enum ValidationResult : int32_t {
    kRequestGood = 0,
    kUnknownFunction = -1,  // not a code of the request's table
    kChannelTooLarge = -2,
    kEquipmentTooLarge = -3,
    kDataKindRefused = -4,
    kDataIndexTooLarge = -5,  // above 9999, whatever the kind
    kTriggerKindRefused = -6,
    kTriggerIndexTooLarge = -7,
    kStatusKindRefused = -8,
    kStatusIndexTooLarge = -9,
};

inline constexpr uint16_t kMaxReadChannel = 31;
inline constexpr uint16_t kMaxReadEquipment = 255;
inline constexpr uint16_t kMaxWriteChannel = 7;
inline constexpr uint16_t kMaxWriteEquipment = 98;

ValidationResult CheckReadRequest(const ExchangeRequest& request);
ValidationResult CheckWriteRequest(const ExchangeRequest& request);

}  // namespace corvane
