// The host's service function, typed: the interface card's bytes (codes 0 to
// 3) and a driver function that the host runs on an instance (code 6). Every
// call goes through the HostService pointer kept from the latest DriverEntry
// call; nothing is allocated. What the host answers for codes 0 to 3 is not
// used.
#pragma once

#include <cstdint>

#include "framework/host_abi.h"

namespace framework {

// False when the latest call brought no service function: card reads then give
// 0, writes do nothing and RunInstanceService answers -1.
bool HostServiceAvailable();

// Codes 0 and 1: one byte of the card at address.
uint8_t CardReadByte(uint32_t address);
void CardWriteByte(uint32_t address, uint8_t value);

// Codes 2 and 3: count bytes at consecutive addresses from address.
void CardReadBlock(uint32_t address, uint8_t* buffer, uint32_t count);
void CardWriteBlock(uint32_t address, const uint8_t* buffer, uint32_t count);

// Code 6: the host calls function with instance (the function may use codes
// 0 to 3 meanwhile); its result.
int32_t RunInstanceService(InstanceServiceFn function, DriverInstance* instance);

}  // namespace framework
