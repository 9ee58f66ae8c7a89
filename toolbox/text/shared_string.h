// A reference-counted C string on the ordinary heap, for the link parser's
// many copies of the same text. A header before the characters holds the
// reference count (negative: locked, the owner writes into it, never
// shared), the length and the capacity; the characters end with a zero
// byte. All empty values share one static string that is never freed.
#pragma once

#include <cstdint>

// Visible outside the library for its tests.
#pragma GCC visibility push(default)

namespace text {

class SharedString {
  public:
    SharedString();
    // length -1: up to the zero byte.
    SharedString(const char* bytes, int32_t length);
    explicit SharedString(const char* text) : SharedString(text, -1) {}
    SharedString(const SharedString& other);
    SharedString& operator=(const SharedString& other);
    ~SharedString();

    void MakeEmpty();
    // The first n characters, n clamped to 0..length.
    SharedString Left(int32_t n) const;
    // Locks the characters for writing (a shared buffer is copied first);
    // a locked string is copied, never shared. Unlock shares it again.
    char* LockForWriting();
    void Unlock();

    const char* CStr() const;
    int32_t Length() const;
    int32_t References() const;
    bool SharesWith(const SharedString& other) const { return header_ == other.header_; }

  private:
    struct Header {
        int32_t references;
        int32_t length;
        int32_t capacity;
    };
    static Header* Make(const char* bytes, int32_t length);
    void Release();
    char* Characters() const { return reinterpret_cast<char*>(header_ + 1); }

    Header* header_;
};

}  // namespace text

#pragma GCC visibility pop
