// The outcome of the app's slot and record calls: ok, or the code that
// failed them (the record calls' negative codes such as -50, the program's
// own codes). One int16 passed in a register, made from a code and never
// from a bool; the caller reads it, and any alert for it was raised through
// the alert reporter (support/alert_reporter.h) when it happened.
#pragma once

#include <cstdint>
#include <type_traits>

namespace app {

class [[nodiscard]] Result {
  public:
    constexpr Result() = default;  // ok
    // From a code as the calls give it: 0 is ok.
    constexpr Result(int16_t code) : code_(code) {}  // NOLINT: codes pass as results
    // A bool says nothing of which error.
    template <class T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
    Result(T) = delete;

    constexpr bool ok() const { return code_ == 0; }
    constexpr int16_t code() const { return code_; }
    friend constexpr bool operator==(Result a, Result b) { return a.code_ == b.code_; }

  private:
    int16_t code_ = 0;
};
static_assert(std::is_trivially_copyable_v<Result> && sizeof(Result) == sizeof(int16_t));

}  // namespace app
