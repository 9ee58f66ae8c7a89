// The host side of the slot requests: each handler carries out one request
// that a guest sent (codes 2 and 5 to 21) with the host's own slots. The
// request lies in a transfer buffer (4624 bytes), the host's slot in byte 0;
// length holds the bytes received and on return the reply's length, the
// reply overwriting the buffer from offset 0. A request shorter than its
// fields, or whose key or value runs past the bytes received, is answered
// empty.
#pragma once

#include <cstdint>
#include <span>

namespace slots {

using RequestHandler = void (*)(std::span<uint8_t> buffer, int8_t hostSlot, uint16_t* length);

// The handler of a request code, or null for codes the slots do not serve.
RequestHandler SlotRequestHandler(uint8_t code);

}  // namespace slots
