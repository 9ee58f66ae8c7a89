// Little-endian serialization of the compiled layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxrc {

class ByteWriter {
  public:
    void Byte(uint8_t v) { bytes_.push_back(v); }
    // The low byte goes first: 0x1234 is stored as 34 12.
    void Word(uint16_t v) {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v) {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Bytes(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    // Text followed by a zero byte.
    void Sz(const std::string& s) {
        Bytes(s);
        Byte(0);
    }
    // Overwrites four bytes already written, low byte first; at + 4 may not exceed Size().
    void PatchDword(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Adds zero bytes up to the next multiple of alignment, which must not be zero: 5 bytes padded
    // to 4 become 8.
    void PadTo(size_t alignment) {
        while (bytes_.size() % alignment) Byte(0);
    }
    size_t Size() const { return bytes_.size(); }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace qxrc
