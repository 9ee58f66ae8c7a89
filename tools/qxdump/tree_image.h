// A database file read whole into memory, decoded without the engine: the
// header region, 1024-byte blocks from byte 2048, each with its 14-byte
// big-endian header and its entry area (docs/FILE_FORMAT.md). Decoding
// never reads outside the image and reports what it cannot decode instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxdump {

constexpr uint32_t kBlockBytes = 1024;
constexpr uint32_t kHeaderRegion = 2048;
constexpr int kAreaBytes = 1010;

struct BlockHead {
    int16_t level = 0;
    uint32_t prev = 0, next = 0;
    uint16_t first = 0, used = 0;
};

enum class Kind { kValue, kKeyOnly, kOpen, kClose };

struct Item {
    int offset = 0;  // 1-based
    int size = 0;
    Kind kind = Kind::kValue;
    bool longForm = false;
    std::string key;
    std::string value;  // for kValue
};

class Image {
  public:
    explicit Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Blocks the file's length holds (block n lies at (n + 1) * 1024).
    uint32_t BlockCount() const;
    bool HasBlock(uint32_t n) const { return n >= 1 && n <= BlockCount(); }
    BlockHead Head(uint32_t n) const;
    const uint8_t* Area(uint32_t n) const;
    // The entries of a block from offset 1 to its used bytes; false (with
    // what was decoded before) when an entry does not decode within them.
    bool Items(uint32_t n, std::vector<Item>* out) const;

  private:
    std::vector<uint8_t> bytes_;
};

// Index values: 4 bytes, big-endian.
uint32_t ChildNumber(const Item& item);
// A key or value as hex and, in bars, its printable characters.
std::string HexText(const std::string& bytes, size_t limit = 0);

}  // namespace qxdump
