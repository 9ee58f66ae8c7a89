// PICT data written by hand for the picture tests and the fuzz seeds: a
// big-endian byte writer with the opcodes' shapes, version 1 (one-byte
// opcodes) or version 2 (two-byte opcodes, with the pad byte that keeps
// opcodes on even offsets).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qxtest {

class PictBytes {
  public:
    // Size word and frame (top, left, bottom, right); version 2 adds the
    // version opcode and the header opcode.
    PictBytes(int top, int left, int bottom, int right, int version = 1) : v2_(version == 2) {
        Word(0);
        Rect(top, left, bottom, right);
        if (v2_) {
            Word(0x0011);
            Word(0x02FF);
            Word(0x0C00);
            for (int i = 0; i < 24; ++i) Byte(0xFF);
        }
    }
    PictBytes& Op(int op) {
        Align();
        if (v2_) {
            Word(op);
        } else {
            Byte(op);
        }
        return *this;
    }
    PictBytes& Byte(int v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    PictBytes& Word(int v) { return Byte(v >> 8).Byte(v); }
    PictBytes& Long(uint32_t v) {
        return Word(static_cast<int>(v >> 16)).Word(static_cast<int>(v));
    }
    PictBytes& Rect(int top, int left, int bottom, int right) {
        return Word(top).Word(left).Word(bottom).Word(right);
    }
    PictBytes& Bytes(std::initializer_list<int> values) {
        for (int v : values) Byte(v);
        return *this;
    }
    PictBytes& Text(const std::string& text) {
        Byte(static_cast<int>(text.size()));
        for (char c : text) Byte(static_cast<uint8_t>(c));
        return *this;
    }
    // A rectangular clip region.
    PictBytes& Clip(int top, int left, int bottom, int right) {
        return Op(0x01).Word(10).Rect(top, left, bottom, right);
    }
    // The end opcode; the data.
    std::vector<uint8_t> End() {
        Op(0xFF);
        return bytes_;
    }
    size_t size() const { return bytes_.size(); }

  private:
    void Align() {
        if (v2_ && (bytes_.size() & 1)) bytes_.push_back(0);
    }
    bool v2_;
    std::vector<uint8_t> bytes_;
};

}  // namespace qxtest
