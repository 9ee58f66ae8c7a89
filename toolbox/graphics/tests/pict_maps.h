// A reader of the pixel maps in PICT data as the image conversions write
// them (8-bit indexed maps with PackBits rows, direct maps of unpacked RGB
// rows), written from the PICT format for the tests: the maps' bounds,
// colour tables and pixels, to hold against outside decoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

struct PictMap {
    uint16_t opcode = 0;
    uint16_t rowBytes = 0;  // without the flag bits
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    uint16_t packType = 0, pixelSize = 0;
    uint32_t packSize = 0;
    std::vector<uint32_t> table;  // 0xRRGGBB of each entry's high bytes
    std::vector<uint8_t> pixels;  // indexed: one a pixel; direct: R, G, B
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class PictMapReader {
  public:
    explicit PictMapReader(const std::vector<uint8_t>& bytes) : b_(bytes) {}
    // The maps from `at` (an opcode) to the end opcode; error() says what
    // did not parse.
    std::vector<PictMap> Maps(size_t at) {
        at_ = at;
        std::vector<PictMap> maps;
        while (error_.empty()) {
            if (at_ % 2) ++at_;
            const uint16_t op = Word();
            if (op == 0x00FF || !error_.empty()) break;
            if (op == 0x0090 || op == 0x0098 || op == 0x009A) {
                maps.push_back(Map(op));
            } else {
                error_ = "opcode " + std::to_string(op);
            }
        }
        return maps;
    }
    const std::string& error() const { return error_; }
    uint16_t Word() {
        if (at_ + 2 > b_.size()) {
            error_ = "past the end";
            return 0;
        }
        at_ += 2;
        return uint16_t(b_[at_ - 2] << 8 | b_[at_ - 1]);
    }

  private:
    uint32_t Long() {
        const uint32_t high = Word();
        return high << 16 | Word();
    }
    uint8_t Byte() {
        if (at_ >= b_.size()) {
            error_ = "past the end";
            return 0;
        }
        return b_[at_++];
    }
    PictMap Map(uint16_t op) {
        PictMap m;
        m.opcode = op;
        if (op == 0x009A) Long();  // base address
        m.rowBytes = Word() & 0x3FFF;
        m.top = int16_t(Word()), m.left = int16_t(Word());
        m.bottom = int16_t(Word()), m.right = int16_t(Word());
        Word();  // version
        m.packType = Word();
        m.packSize = Long();
        Long(), Long(), Word();  // resolutions, pixel type
        m.pixelSize = Word();
        Word(), Word(), Long(), Long(), Long();
        if (op != 0x009A) {
            Long(), Word();
            const int n = Word() + 1;
            for (int i = 0; i < n; ++i) {
                Word();
                const uint32_t r = Word() >> 8, g = Word() >> 8, bl = Word() >> 8;
                m.table.push_back(r << 16 | g << 8 | bl);
            }
        }
        for (int i = 0; i < 9; ++i) Word();  // source, destination, mode
        const size_t rowsAt = at_;
        for (int y = 0; y < m.Height() && error_.empty(); ++y) {
            if (op == 0x009A) {
                for (int x = 0; x < 3 * m.Width(); ++x) m.pixels.push_back(Byte());
                continue;
            }
            std::vector<uint8_t> row = m.rowBytes < 8 ? Raw(m.rowBytes) : Unpacked(m.rowBytes);
            if (row.size() != m.rowBytes) error_ = "row " + std::to_string(y) + " unpacks wrong";
            row.resize(size_t(m.Width()));
            m.pixels.insert(m.pixels.end(), row.begin(), row.end());
        }
        if (op == 0x009A && m.packSize != at_ - rowsAt) error_ = "pack size";
        return m;
    }
    std::vector<uint8_t> Raw(size_t n) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < n; ++i) out.push_back(Byte());
        return out;
    }
    // One PackBits row behind its count (a word from 251 row bytes on).
    std::vector<uint8_t> Unpacked(size_t rowBytes) {
        const size_t count = rowBytes >= 251 ? Word() : Byte();
        const size_t end = at_ + count;
        std::vector<uint8_t> out;
        while (at_ < end && error_.empty()) {
            const int8_t flag = int8_t(Byte());
            if (flag >= 0) {
                for (int i = 0; i <= flag; ++i) out.push_back(Byte());
            } else if (flag != -128) {
                const uint8_t v = Byte();
                for (int i = 0; i < 1 - flag; ++i) out.push_back(v);
            }
        }
        return out;
    }

    const std::vector<uint8_t>& b_;
    size_t at_ = 0;
    std::string error_;
};

}  // namespace qxtest
