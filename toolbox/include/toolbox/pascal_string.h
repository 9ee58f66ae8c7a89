// Length-prefixed strings as values: a view checked against its buffer,
// builders of a fixed capacity (Str255 and smaller), and conversions to and
// from std::string_view. The bytes are the string's own (Macintosh
// character set inside the system); nothing here maps them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "toolbox/types.h"

// A length-prefixed string read where it lies: its length byte, then that
// many bytes.
class PStringView {
  public:
    // The empty string.
    constexpr PStringView() = default;
    // The string at the start of buffer; nullopt when the buffer is empty or
    // shorter than its length byte says.
    static constexpr std::optional<PStringView> Of(std::span<const unsigned char> buffer) {
        if (buffer.empty() || buffer.size() < 1u + buffer[0]) return std::nullopt;
        PStringView v;
        v.p_ = buffer.data();
        return v;
    }
    // A Str255 parameter: its length byte is trusted (the buffer holds 256 bytes).
    static constexpr PStringView At(ConstStr255Param s) {
        PStringView v;
        v.p_ = s;
        return v;
    }

    constexpr size_t size() const { return p_[0]; }
    constexpr bool empty() const { return p_[0] == 0; }
    // The characters, without the length byte.
    constexpr std::span<const unsigned char> chars() const { return {p_ + 1, p_[0]}; }
    // Length byte first, as the calls take it.
    constexpr ConstStr255Param data() const { return p_; }
    constexpr std::span<const unsigned char> bytes() const { return {p_, 1u + p_[0]}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(p_ + 1), p_[0]}; }

    friend constexpr bool operator==(PStringView a, PStringView b) {
        return std::ranges::equal(a.bytes(), b.bytes());
    }

  private:
    static constexpr unsigned char kEmpty[1] = {0};
    const unsigned char* p_ = kEmpty;
};

// A length-prefixed string of at most N characters in a buffer of its own
// (N + 1 bytes: PString<255> is a Str255, PString<63> a Str63). Text that
// passes the capacity is cut there.
template <size_t N>
class PString {
    static_assert(N >= 1 && N <= 255, "a length byte counts up to 255");

  public:
    static constexpr size_t kCapacity = N;

    constexpr PString() = default;
    constexpr explicit PString(std::string_view text) { Append(text); }
    constexpr explicit PString(PStringView s) { Append(s.chars()); }

    // Replaces the text; false when it was cut.
    constexpr bool Assign(std::string_view text) {
        b_[0] = 0;
        return Append(text);
    }
    // Appends text; false when it was cut.
    constexpr bool Append(std::string_view text) {
        const size_t n = std::min(text.size(), N - b_[0]);
        for (size_t i = 0; i < n; ++i) b_[1 + b_[0] + i] = static_cast<unsigned char>(text[i]);
        b_[0] = static_cast<unsigned char>(b_[0] + n);
        return n == text.size();
    }
    constexpr bool Append(std::span<const unsigned char> bytes) {
        const size_t n = std::min(bytes.size(), N - b_[0]);
        for (size_t i = 0; i < n; ++i) b_[1 + b_[0] + i] = bytes[i];
        b_[0] = static_cast<unsigned char>(b_[0] + n);
        return n == bytes.size();
    }

    constexpr size_t size() const { return b_[0]; }
    constexpr bool empty() const { return b_[0] == 0; }
    // Length byte first, as the calls take it.
    constexpr ConstStr255Param data() const { return b_.data(); }
    constexpr PStringView pstr() const { return PStringView::At(b_.data()); }
    constexpr std::span<const unsigned char> chars() const { return pstr().chars(); }
    std::string_view view() const { return pstr().view(); }

  private:
    std::array<unsigned char, N + 1> b_{};
};

using PString255 = PString<255>;
using PString63 = PString<63>;
using PString31 = PString<31>;

// Writes text as a length-prefixed string into out (its length byte first),
// cut to what out holds and to 255 characters. The characters written.
inline size_t SetPString(std::span<unsigned char> out, std::string_view text) {
    if (out.empty()) return 0;
    const size_t n = std::min({text.size(), out.size() - 1, size_t{255}});
    out[0] = static_cast<unsigned char>(n);
    std::copy_n(reinterpret_cast<const unsigned char*>(text.data()), n, out.begin() + 1);
    return n;
}
