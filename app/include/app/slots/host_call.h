// Requests to the host of a file. A guest slot's call is packed into a
// numbered request (slots/slot_requests.h gives the layouts); HostCall
// fills in the head, hands the request to the exchange with the slot's
// connection and leaves the reply in the same buffer. A request on a local
// slot is carried out at once by this copy's host executor.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/files/net_entries.h"
#include "app/slots/slots.h"

namespace hostcall {

// Bytes of each of the sharing client's transfer buffers.
constexpr size_t kTransferBufferSize = 4624;

// Sends the request (length bytes of buffer; a whole transfer buffer once
// the network client runs) to the connection and puts the reply in the
// buffer, its byte count in *length. 0, or the transport's error (the reply
// then counts for nothing).
using Exchange = int16_t (*)(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length);

// The exchange in use; none (every request answered empty) until the
// networking module is started.
void SetExchange(Exchange exchange);

// The networking module's exchange: the swapped fields to the wire's order,
// NetCall with the guest's wait call-back, the notices that came meanwhile,
// the reply's fields back to the machine's order.
int16_t NetworkExchange(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length);

// As the exchange in use, the networking module's given the caller's wait
// call-back and record (another exchange never calls it). No error check
// beyond the exchange's own: the caller reports a lost connection.
int16_t ExchangeWaiting(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length,
                        net::WaitProc wait, net::WaitRecord* record);

// The guest request buffer that HostCall exchanges through (allocated once
// by the network client's start; none before).
void SetRequestBuffer(uint8_t* buffer);

}  // namespace hostcall

// One request to the host of the slot's file: bytes 0-1 get the slot's
// handle and byte 2 the code; *length counts the whole request on entry and
// the reply on return (0: nothing found, or no answer). A guest slot without
// a connection, or with no exchange in place, gets an empty reply (request
// 13: the cursor word 0x8080, so that the level counts as missing). A failed
// exchange is reported through MarkHostConnectionLost and answers as
// nothing found (request 0: error -1069; request 32: one byte, refused).
void HostCall(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code, uint16_t* length);
