// Key paths of the record calls as values: built from segments, read back
// segment by segment, and the one-segment keys LocalNext and LocalPrev give.
//
// A key path is a length byte L, then L bytes of segments, each a length
// byte n and n key bytes. The first segment names a key in the handle's
// level, each further one a key in the sub-level the one before it names. A
// segment of length 0 ends the path before L does (LocalPut then makes the
// last key an empty sub-level). The record calls refuse keys of more than 63
// bytes; the form itself holds any path of up to 255 bytes after L.
// LocalNext and LocalPrev give a key as the one-segment path {n + 1, n, key}.
//
// Numbers as keys are serials (engine/serial_numbers.h): big-endian, their
// length told by the first byte's leading one bits, counted 00 .. 7F,
// 80 00 .. BF FF, C0 00 00 .. so that they sort in counting order.
//
// The record calls keep their byte signatures: a caller passes path.data().
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>

// Bytes of a key path after its length byte.
constexpr size_t kKeyPathMaxBytes = 255;
// Bytes of a key the record calls take.
constexpr size_t kKeyMaxBytes = 63;
// Room for the key LocalNext and LocalPrev give: {n + 1, n, key}.
constexpr size_t kReturnedKeyRoom = 2 + kKeyMaxBytes;
// Bytes of the longest serial.
constexpr size_t kSerialMaxBytes = 8;

// One segment's key bytes, as an argument of KeyPath: a viewed run of bytes
// or text, or up to 8 bytes held in the segment itself (a one-byte key, a
// serial). A viewed run must outlive the segment (an argument list does).
class KeySegment {
  public:
    // The one-byte key.
    constexpr KeySegment(uint8_t byte) : owned_{byte}, ownedLength_(1), own_(true) {}
    // Bytes: std::vector<uint8_t>, std::array, std::span, uint8_t arrays.
    template <std::ranges::contiguous_range R>
    requires std::ranges::sized_range<R> && std::same_as<std::ranges::range_value_t<R>, uint8_t>
    constexpr KeySegment(const R& bytes)
        : bytes_(std::ranges::data(bytes), std::ranges::size(bytes)) {}
    // Text: std::string, std::string_view.
    template <std::ranges::contiguous_range R>
    requires std::ranges::sized_range<R> && std::same_as < std::ranges::range_value_t<R>,
    char > &&(!std::is_array_v<R>)KeySegment(const R& text)
        : bytes_(reinterpret_cast<const uint8_t*>(std::ranges::data(text)),
                 std::ranges::size(text)) {}
    // Zero-ended text (a template, so that the literal 0 stays the key 00).
    template <typename T>
    requires std::same_as<T, const char*> || std::same_as<T, char*> KeySegment(T text)
        : bytes_(reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text)) {}

    // The n-th serial in counting order: 0 is 00, 127 is 7F, 128 is 80 00,
    // 16511 is BF FF, 16512 is C0 00 00. A count past the last eight-byte
    // serial gives a segment no path takes (the path becomes empty).
    static constexpr KeySegment Serial(uint64_t n) {
        KeySegment s{uint8_t(0)};
        for (size_t length = 1; length <= kSerialMaxBytes; ++length) {
            const unsigned bits = length < kSerialMaxBytes ? unsigned(7 * length) : 56u;
            const uint64_t count = uint64_t{1} << bits;
            if (n < count) {
                const uint64_t value = (uint64_t{kSerialLead[length]} << (8 * (length - 1))) + n;
                for (size_t i = 0; i < length; ++i)
                    s.owned_[i] = uint8_t(value >> (8 * (length - 1 - i)));
                s.ownedLength_ = uint8_t(length);
                return s;
            }
            n -= count;
        }
        s.ownedLength_ = 0;
        s.valid_ = false;
        return s;
    }

    // The key bytes (of a segment that is not a temporary: they may be its own).
    constexpr std::span<const uint8_t> bytes() const& {
        return own_ ? std::span<const uint8_t>(owned_.data(), ownedLength_) : bytes_;
    }
    std::span<const uint8_t> bytes() const&& = delete;
    // False for a serial past the last one.
    constexpr bool valid() const { return valid_; }

  private:
    // The first byte of the first serial of each length (1 to 8).
    static constexpr uint8_t kSerialLead[kSerialMaxBytes + 1] = {0,    0x00, 0x80, 0xC0, 0xE0,
                                                                 0xF0, 0xF8, 0xFC, 0xFE};

    std::span<const uint8_t> bytes_;
    std::array<uint8_t, kSerialMaxBytes> owned_{};
    uint8_t ownedLength_ = 0;
    bool own_ = false;
    bool valid_ = true;
};

// The segments of a key path, in order, each a view of its key bytes. The
// walk ends at the path's length, at an empty segment, or before a segment
// whose length runs past the path's end: it never reads past it.
class KeySegments {
  public:
    class iterator {
      public:
        // Segments are handed out as views (by value): a forward iterator to
        // the ranges library, an input iterator to the older algorithms.
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::span<const uint8_t>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        constexpr iterator() = default;
        constexpr iterator(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) { Settle(); }
        constexpr value_type operator*() const { return {at_ + 1, at_[0]}; }
        constexpr iterator& operator++() {
            at_ += 1 + at_[0];
            Settle();
            return *this;
        }
        constexpr iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        constexpr bool operator==(const iterator& other) const { return at_ == other.at_; }

      private:
        // Stands at the end (null) unless a whole non-empty segment lies here.
        constexpr void Settle() {
            if (at_ && (at_ >= end_ || at_[0] == 0 || size_t(end_ - at_ - 1) < at_[0]))
                at_ = nullptr;
        }
        const uint8_t* at_ = nullptr;
        const uint8_t* end_ = nullptr;
    };

    // The segments of a path's bytes after its length byte.
    constexpr explicit KeySegments(std::span<const uint8_t> segments) : segments_(segments) {}
    constexpr iterator begin() const {
        return {segments_.data(), segments_.data() + segments_.size()};
    }
    constexpr iterator end() const { return {}; }

  private:
    std::span<const uint8_t> segments_;
};

// A key path read from a buffer, checked once: its length byte and every
// segment lie within the buffer.
class KeyPathView {
  public:
    // The path at the start of buffer; nullopt when the buffer is empty, is
    // shorter than the length byte says, or a segment runs past the path's end.
    static constexpr std::optional<KeyPathView> Of(std::span<const uint8_t> buffer) {
        if (buffer.empty() || buffer.size() < 1u + buffer[0]) return std::nullopt;
        KeyPathView v;
        v.bytes_ = buffer.first(1u + buffer[0]);
        for (size_t at = 1; at < v.bytes_.size(); at += 1u + v.bytes_[at]) {
            if (v.bytes_[at] == 0) {
                v.endsEmpty_ = true;
                break;
            }
            if (v.bytes_[at] > v.bytes_.size() - at - 1) return std::nullopt;
        }
        return v;
    }
    // The path at key, trusting its length byte (at most 256 bytes are read).
    static std::optional<KeyPathView> At(const uint8_t* key) {
        return Of(std::span<const uint8_t>(key, 1u + key[0]));
    }

    // Length byte first, as the record calls take it.
    constexpr std::span<const uint8_t> bytes() const { return bytes_; }
    constexpr const uint8_t* data() const { return bytes_.data(); }
    constexpr KeySegments segments() const { return KeySegments(bytes_.subspan(1)); }
    constexpr size_t segmentCount() const {
        size_t n = 0;
        for (auto it = segments().begin(); it != segments().end(); ++it) ++n;
        return n;
    }
    // An empty segment ended the path before its length did.
    constexpr bool endsEmpty() const { return endsEmpty_; }

  private:
    constexpr KeyPathView() = default;
    std::span<const uint8_t> bytes_;
    bool endsEmpty_ = false;
};

// A key path built from segments, in a buffer of its own. A path that
// would pass 255 bytes, or takes a segment that is no key, becomes the
// empty path (which every record call refuses) and stays so.
class KeyPath {
  public:
    // At run time only the bytes written are set: callers build a path for
    // every record call, and the buffer is mostly unused.
    constexpr KeyPath() {
        if (std::is_constant_evaluated()) bytes_.fill(0);
        bytes_[0] = 0;
    }
    constexpr KeyPath(std::initializer_list<KeySegment> segments) : KeyPath() {
        for (const KeySegment& s : segments) Add(s);
    }
    // A path of every key in a range (std::vector<std::string>, a span of
    // byte vectors, ...).
    template <std::ranges::input_range R>
    requires(!std::integral<std::ranges::range_value_t<R>> &&
             std::convertible_to<std::ranges::range_reference_t<const R>,
                                 KeySegment>) constexpr explicit KeyPath(const R& keys)
        : KeyPath() {
        for (const auto& k : keys) Add(k);
    }

    // Appends a segment.
    constexpr KeyPath& Add(const KeySegment& segment) {
        const std::span<const uint8_t> key = segment.bytes();
        if (!segment.valid() || key.empty() || !Room(1 + key.size())) return Refuse();
        uint8_t* at = bytes_.data() + 1 + bytes_[0];
        at[0] = uint8_t(key.size());
        if (std::is_constant_evaluated())
            std::ranges::copy(key, at + 1);
        else
            std::memcpy(at + 1, key.data(), key.size());
        bytes_[0] = uint8_t(bytes_[0] + 1 + key.size());
        return *this;
    }
    // Appends every segment of a path.
    constexpr KeyPath& Add(const KeyPathView& path) {
        for (const std::span<const uint8_t> key : path.segments()) Add(key);
        return *this;
    }
    // Appends every segment of a path read with KeyPathView::Of or At; a
    // path that could not be read refuses this one.
    constexpr KeyPath& Add(const std::optional<KeyPathView>& path) {
        return path ? Add(*path) : Refuse();
    }
    // Ends the path with an empty segment: LocalPut makes the last key an
    // empty sub-level.
    constexpr KeyPath& EndEmpty() {
        if (!Room(1)) return Refuse();
        bytes_[1 + bytes_[0]] = 0;
        ++bytes_[0];
        return *this;
    }

    // Length byte first, as the record calls take it.
    constexpr const uint8_t* data() const { return bytes_.data(); }
    constexpr std::span<const uint8_t> bytes() const {
        return std::span<const uint8_t>(bytes_.data(), 1u + bytes_[0]);
    }
    // False once a segment could not be added.
    constexpr bool ok() const { return ok_; }
    constexpr KeyPathView view() const { return *KeyPathView::Of(bytes()); }

    friend constexpr bool operator==(const KeyPath& a, const KeyPath& b) {
        return std::ranges::equal(a.bytes(), b.bytes());
    }

  private:
    constexpr bool Room(size_t n) const { return ok_ && bytes_[0] + n <= kKeyPathMaxBytes; }
    constexpr KeyPath& Refuse() {
        ok_ = false;
        bytes_[0] = 0;
        return *this;
    }

    std::array<uint8_t, 1 + kKeyPathMaxBytes> bytes_;
    bool ok_ = true;
};

// The key of a one-segment path {n + 1, n, key} as LocalNext and LocalPrev
// give it; nullopt when buffer holds no such path.
constexpr std::optional<std::span<const uint8_t>> OneSegmentKey(std::span<const uint8_t> buffer) {
    if (buffer.size() < 2 || buffer[0] != buffer[1] + 1 || buffer.size() < 2u + buffer[1])
        return std::nullopt;
    return buffer.subspan(2, buffer[1]);
}

// Room for the key LocalNext or LocalPrev gives, and its reading.
class ReturnedKey {
  public:
    // Where the call writes.
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    // The key; nullopt before a call gave one.
    std::optional<std::span<const uint8_t>> key() const { return OneSegmentKey(bytes_); }
    // The key's bytes as text (empty without a key).
    std::string_view text() const {
        const auto k = key();
        return k ? std::string_view(reinterpret_cast<const char*>(k->data()), k->size())
                 : std::string_view();
    }
    // The one-segment path itself, to hand to another record call.
    std::span<const uint8_t> path() const {
        return key() ? std::span<const uint8_t>(bytes_.data(), 1u + bytes_[0])
                     : std::span<const uint8_t>();
    }

  private:
    std::array<uint8_t, kReturnedKeyRoom> bytes_{};
};
