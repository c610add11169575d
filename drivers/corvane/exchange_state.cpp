/*
 * Keeps the exchange buffer and the bus state in static storage that every instance shares.
 * OpenBusIfClosed tries initbus once, until CloseBusAfterClearing or ResetBusState puts BusState
 * back to Closed.
 */
#include "exchange_state.h"

#include "card_library.h"

namespace corvane {
namespace {

uint16_t exchangeBuffer[kExchangeBufferWords];
BusState busState = BusState::Closed;

}  // namespace

uint16_t* ExchangeBuffer() { return exchangeBuffer; }

BusState CurrentBusState() { return busState; }

void OpenBusIfClosed() {
    if (busState != BusState::Closed) return;
    (void)card::Load(card::LoadAttempt::FirstUse);  // absent: initbus answers 45
    // Any non-zero status, including 45 from an absent library, gives OpenFailed.
    busState = card::InitBus() == card::kStatusOk ? BusState::Open : BusState::OpenFailed;
}

void CloseBusAfterClearing() {
    if (busState == BusState::Open) (void)card::ExitBus();
    busState = BusState::Closed;
}

void ResetBusState() { busState = BusState::Closed; }

}  // namespace corvane
