// The sharing header of a database file: 460 bytes at byte offset 1024,
// inside the header region the engine never reads back. It names the file
// as it is hosted (length-prefixed, at most 31 characters) and up to six
// 34-byte address entries (length-prefixed address text of at most 32
// characters, then a protocol byte; protocol 0 ends the list).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"

constexpr int32_t kSharingHeaderOffset = 1024;
constexpr size_t kSharingHeaderBytes = 460;

// The header's bytes for a hosted name (none: the cleared header).
std::array<uint8_t, kSharingHeaderBytes> BuildSharingHeader(const uint8_t* name);
// Writes the header of the slot's file: name (cut to 31 characters) or,
// with none, the cleared header. Nothing for a read-only or guest slot;
// write errors are ignored.
void WriteSharingHeader(slots::Slot slot, const uint8_t* name);
