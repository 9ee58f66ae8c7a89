// The sharing header of a database file: 460 bytes at byte offset 1024,
// inside the header region the engine never reads back. It names the file
// as it is hosted (length-prefixed, at most 31 characters, in 32 bytes),
// then 224 zero bytes, then six 34-byte address entries (a length-prefixed
// address text of at most 32 characters, then a protocol byte; protocol 0
// ends the list). The writer fills the first entry with this copy's
// station address and protocol; the cleared header is all zero.
//
// The header is written outside the journal, so a crash can leave any
// bytes there: a reader takes it only when every length it reads is in
// bounds, and otherwise treats the file as not hosted.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/slots/slots.h"

constexpr int32_t kSharingHeaderOffset = 1024;
constexpr size_t kSharingHeaderBytes = 460;

// The header's bytes for a hosted name (cut to 31 characters) with the
// station address text (cut to 32) and protocol byte in the first entry;
// no name: the cleared header.
std::array<uint8_t, kSharingHeaderBytes> BuildSharingHeader(const uint8_t* name,
                                                            const uint8_t* station,
                                                            uint8_t protocol);
// A header as read: true when it names a file (name, 256 bytes) and one of
// its entries before the end mark has the protocol given (addressText, 256
// bytes). A cleared header, a length out of bounds, or no entry of that
// protocol: false, and the outputs are left alone.
bool ParseSharingHeader(std::span<const uint8_t> header, uint8_t protocol, uint8_t* addressText,
                        uint8_t* name);
// Writes the header of the slot's file: name (cut to 31 characters) with
// this copy's station address and protocol or, with none, the cleared
// header. Nothing for a read-only or guest slot; write errors are ignored.
void WriteSharingHeader(slots::Slot slot, const uint8_t* name);
// The header of a file that is not open: false unless the file is a
// database of the current format whose header names the file under this
// copy's protocol. Then addressText gets the host's address and name (in:
// the file's own name) the name it is hosted under. The file is opened for
// reading only and closed again.
bool ReadSharingHeader(FileSpec* spec, uint8_t* addressText, uint8_t* name);
