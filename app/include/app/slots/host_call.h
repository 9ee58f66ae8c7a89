// Requests to the host of a file. A guest slot's call is packed into a
// numbered request (slots/slot_requests.h gives the layouts); HostCall
// fills in the head, hands the request to the exchange with the slot's
// connection and leaves the reply in the same buffer. A request on a local
// slot is carried out at once by this copy's host executor, which the
// sharing layer installs (slots/sharing_services.h); so is the networking
// module's exchange (files/net_exchange.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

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

// The exchange in use (none before the networking module starts).
Exchange CurrentExchange();
// The error of an exchange that could not be made, also the open reply's
// error of a failed one.
constexpr int16_t kExchangeFailed = -1069;

// The guest request buffer that HostCall exchanges through (allocated once
// by the network client's start; none before).
void SetRequestBuffer(uint8_t* buffer);

}  // namespace hostcall

// One request to the host of the slot's file: bytes 0-1 get the slot's
// handle and byte 2 the code; *length counts the whole request on entry and
// the reply on return (0: nothing found, or no answer). A guest slot without
// a connection, or with no exchange in place, gets an empty reply (request
// 13: the cursor word 0x8080, so that the level counts as missing). A failed
// exchange is reported to the sharing layer (its ConnectionLost) and answers
// as nothing found (request 0: error -1069; request 32: one byte, refused).
void HostCall(std::span<uint8_t> buffer, slots::Slot slot, uint8_t code, uint16_t* length);
