// Requests to the host of a shared file. A guest slot's call is packed into
// a numbered request (records/slot_requests.h gives the layouts); HostCall
// fills in the head, hands the request to the exchange with the slot's
// connection and leaves the reply in the same buffer.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/records/slots.h"

namespace hostcall {

// Bytes of each of the sharing client's transfer buffers.
constexpr size_t kTransferBufferSize = 4624;

// Sends the request (length bytes of buffer) to the connection and puts the
// reply in buffer, its byte count in *length (never more than buffer.size()).
// The exchange carries the request's and the reply's length fields in the
// wire's byte order and hands them back in the machine's. A failed exchange
// answers length 0.
using Exchange = void (*)(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length);

// The exchange in use; none (every request answered empty) until the
// networking module is started.
void SetExchange(Exchange exchange);

}  // namespace hostcall

// One request to the host of the slot's file: bytes 0-1 get the slot's
// handle and byte 2 the code; *length counts the whole request on entry and
// the reply on return (0: nothing found, or no answer). A guest slot without
// a connection, or with no exchange in place, gets an empty reply (request
// 13: the cursor word 0x8080, so that the level counts as missing).
void HostCall(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code, uint16_t* length);
