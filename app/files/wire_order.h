// The request and reply fields that travel most significant byte first;
// every other word of a request travels in the machine's order.
#pragma once

#include <cstdint>
#include <span>

namespace sharing {

// Reverses the bytes of the request's (or the reply's) swapped fields of
// the code, within the first length bytes: both directions alike.
void SwapRequestFields(uint8_t code, std::span<uint8_t> buffer, uint16_t length);
void SwapReplyFields(uint8_t code, std::span<uint8_t> buffer, uint16_t length);

}  // namespace sharing
