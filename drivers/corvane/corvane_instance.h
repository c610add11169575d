// The record of one use of the card-exchange driver: its start-up flag and its
// two tables of exchange requests, one read and one write table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/driver.h"

namespace corvane {

// How a request names a host variable. The codes are this driver's own:
// words are 5 here, while the host's tableSizes counts them as element 4.
enum VariableKind : int16_t {
    kNoVariable = -1,
    kInputVariable = 0,   // "I": input bit inputBase + index
    kOutputVariable = 1,  // "O": output bit outputBase + index
    kWordVariable = 5,    // "M": element index of the host's words
};

// The highest index a request may give a variable.
inline constexpr uint16_t kMaxVariableIndex = 9999;

// Request functions: 0 is an empty row; a row the loader refused is marked
// with kInvalidFunction. Neither is ever called.
inline constexpr int16_t kEmptyFunction = 0;
inline constexpr int16_t kInvalidFunction = -1;

inline constexpr size_t kRequestsPerTable = 128;

#pragma pack(push, 1)
struct VariableRef {
    int16_t kind;    // a VariableKind
    uint16_t index;  // the number of the variable within its kind
};

// One exchange request: one card-library call per cycle.
struct ExchangeRequest {
    int16_t function;     // code in the request's function table
    uint16_t channel;     // card-library channel ("Canal (numéro de carte)")
    uint16_t equipment;   // slave equipment number
    uint16_t count;       // items, in the function's transfer unit
    uint32_t address;     // first variable in the slave
    VariableRef data;     // first host variable of the data
    VariableRef trigger;  // releases the exchange; none: every cycle
    VariableRef status;   // word receiving the call's status; none: not reported
};

struct CorvaneInstance {
    uint8_t unused0[4];
    uint32_t instanceNumber;  // written by the framework before every handler
    uint32_t ready;           // 1 once a start-up check found the card library and a card
    uint8_t unused12[4];
    ExchangeRequest readRequests[kRequestsPerTable];
    ExchangeRequest writeRequests[kRequestsPerTable];
};
#pragma pack(pop)

// Every field has a fixed width, so the layout is the same on every target.
static_assert(sizeof(VariableRef) == 4);
static_assert(sizeof(ExchangeRequest) == 24);
static_assert(offsetof(ExchangeRequest, function) == 0);
static_assert(offsetof(ExchangeRequest, channel) == 2);
static_assert(offsetof(ExchangeRequest, equipment) == 4);
static_assert(offsetof(ExchangeRequest, count) == 6);
static_assert(offsetof(ExchangeRequest, address) == 8);
static_assert(offsetof(ExchangeRequest, data) == 12);
static_assert(offsetof(ExchangeRequest, trigger) == 16);
static_assert(offsetof(ExchangeRequest, status) == 20);
static_assert(offsetof(CorvaneInstance, instanceNumber) == 4);
static_assert(offsetof(CorvaneInstance, ready) == 8);
static_assert(offsetof(CorvaneInstance, readRequests) == 16);
static_assert(offsetof(CorvaneInstance, writeRequests) == 16 + 128 * 24);
static_assert(sizeof(CorvaneInstance) == 6160);

inline constexpr uint16_t kRecordSize = sizeof(CorvaneInstance);
inline constexpr uint16_t kNumberOffset = offsetof(CorvaneInstance, instanceNumber);
inline constexpr uint16_t kCapacity = 8;

// The request with nothing configured: function 0, every number 0, no variable.
inline constexpr ExchangeRequest kEmptyRequest{
    kEmptyFunction, 0, 0, 0, 0, {kNoVariable, 0}, {kNoVariable, 0}, {kNoVariable, 0}};

inline CorvaneInstance& Record(framework::DriverInstance* instance) {
    return framework::RecordOf<CorvaneInstance>(instance);
}

}  // namespace corvane
