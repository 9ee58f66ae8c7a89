// The networking module's exchange, which the network client's start makes
// HostCall's (slots/host_call.h): the swapped fields to the wire's order,
// NetCall with the guest's wait call-back, the notices that came meanwhile,
// the reply's fields back to the machine's order.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/files/net_entries.h"

namespace hostcall {

int16_t NetworkExchange(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length);

// As the exchange in use, the networking module's given the caller's wait
// call-back and record (another exchange never calls it). No error check
// beyond the exchange's own: the caller reports a lost connection.
int16_t ExchangeWaiting(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length,
                        net::WaitProc wait, net::WaitRecord* record);

}  // namespace hostcall
