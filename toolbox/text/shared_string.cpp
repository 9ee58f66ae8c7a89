// The reference-counted string and the shared empty string.
#include "text/shared_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace text {
namespace {

// The one empty value: its count is never read for freeing.
struct {
    int32_t references = 1;
    int32_t length = 0;
    int32_t capacity = 0;
    char zero = 0;
} gEmpty;

}  // namespace

// One block holds the header, the characters and a zero byte, so a length of 5 takes the header
// plus 6 bytes and one free releases it all. With null bytes and a length above 0 the characters
// stay unset for the caller to fill.
SharedString::Header* SharedString::Make(const char* bytes, int32_t length) {
    // The cast relies on the static struct beginning with the same three fields as Header, with
    // its zero byte right behind them where Characters() looks.
    if (length <= 0) return reinterpret_cast<Header*>(&gEmpty);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size_t(length) + 1));
    if (!h) throw std::bad_alloc();
    *h = {1, length, length};
    char* c = reinterpret_cast<char*>(h + 1);
    if (bytes) std::memcpy(c, bytes, size_t(length));
    c[length] = 0;
    return h;
}

SharedString::SharedString() : header_(Make(nullptr, 0)) {}

SharedString::SharedString(const char* bytes, int32_t length)
    : header_(Make(bytes, length < 0 ? (bytes ? int32_t(std::strlen(bytes)) : 0) : length)) {}

SharedString::SharedString(const SharedString& other) : header_(other.header_) {
    if (header_->capacity == 0) return;  // the static empty string
    if (header_->references < 0)
        header_ = Make(other.CStr(), other.Length());
    else
        ++header_->references;
}

SharedString& SharedString::operator=(const SharedString& other) {
    if (this == &other || header_ == other.header_) return *this;
    if (header_->references < 0 || other.header_->references < 0) {
        // A locked side keeps its own buffer: the characters are copied.
        const int32_t length = other.Length();
        // A locked buffer that is large enough is overwritten in place, so the pointer from
        // LockForWriting stays valid and the lock holds. A longer text replaces it with a new,
        // unlocked buffer.
        if (header_->references < 0 && header_->capacity >= length) {
            std::memcpy(Characters(), other.CStr(), size_t(length) + 1);
            header_->length = length;
            return *this;
        }
        Header* copy = Make(other.CStr(), length);
        Release();
        header_ = copy;
        return *this;
    }
    Release();
    header_ = other.header_;
    if (header_->capacity != 0) ++header_->references;
    return *this;
}

SharedString::~SharedString() {
    Release();
}

void SharedString::Release() {
    // Capacity rather than length marks the static string: an allocated buffer can have length 0
    // after an empty value is assigned to it while locked, and must still be freed.
    if (header_->capacity == 0) return;
    // A locked buffer has one owner, so it is freed without counting down.
    if (header_->references < 0 || --header_->references == 0) std::free(header_);
    header_ = Make(nullptr, 0);
}

void SharedString::MakeEmpty() {
    Release();
}

SharedString SharedString::Left(int32_t n) const {
    n = std::clamp(n, 0, Length());
    // Only the full length can share the buffer; a shorter prefix needs its own zero byte after
    // its last character.
    if (n == Length()) return *this;
    return SharedString(CStr(), n);
}

char* SharedString::LockForWriting() {
    if (header_->capacity == 0) return Characters();  // nothing to write into
    if (header_->references > 1) {
        Header* own = Make(CStr(), Length());
        --header_->references;
        header_ = own;
    }
    header_->references = -1;
    return Characters();
}

void SharedString::Unlock() {
    // Testing for a negative count keeps a stray Unlock from resetting the count of a shared
    // buffer.
    if (header_->references < 0) header_->references = 1;
}

const char* SharedString::CStr() const {
    return Characters();
}

int32_t SharedString::Length() const {
    return header_->length;
}

int32_t SharedString::References() const {
    return header_->references;
}

}  // namespace text
