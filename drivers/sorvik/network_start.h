// Bringing up the card's field network with the programmed settings, reading
// back what is really installed, finding the card that belongs to an
// instance, and the Start and Stop of a PLC run. FindCard, ReadConfiguration
// and the configuration capture also serve the configuration pages.
#pragma once

#include <cstdint>

#include "driver_messages.h"
#include "framework/driver.h"
#include "sorvik_instance.h"

namespace sorvik {

// Start passes at most this many times through the start sequence, and each
// sequence makes this many passes of at most kStatePollMs of state reads.
inline constexpr int kStartSequenceRuns = 5;
inline constexpr int kSequencePasses = 4;
inline constexpr uint32_t kStateSleepMs = 500;
inline constexpr uint32_t kStatePollMs = 2000;

// The card at record.adr: signature, then up to four passes of stop,
// settings, module declarations, start and state reads. 1 when the network
// runs; -1 when the signature is wrong or a handshake timed out; otherwise
// the last state read.
int32_t StartSequence(const SorvikInstance& record);

// What the card at record.adr reports (starting its network with record's
// settings first when it is not running): nbstation, baud, networkOption,
// confstation and confmodule of record. 0 on success; non-zero on failure
// (what was read so far stays). Callers pass a copy of the instance.
int32_t ReadConfiguration(SorvikInstance& record);

// The base address of card n (from 0) among those that answer with the
// signature at $200, $210, ... $3F0; 0 when there are not that many.
int32_t FindCard(uint32_t n);

// Command handlers.
int32_t StartRun(framework::DriverInstance* instance);  // 0, -1 or -2
int32_t StopRun(framework::DriverInstance* instance);   // always 0

// The capture of the installed configuration into the instance, from the
// stations page (owner: the page; cardIndex: the instance's
// position in the table, framework::SheetIndex()). Finds the card, reads its
// configuration, and asks before copying it. True when the instance changed.
bool CaptureConfiguration(MessageOwner& owner, SorvikInstance& instance, uint32_t cardIndex);

}  // namespace sorvik
