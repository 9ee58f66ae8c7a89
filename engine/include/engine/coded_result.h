// The outcome of a call: ok, or the 16-bit code that failed it (the record
// calls' negative codes such as -50, the host's errors 10023 to 10221, the
// program's own codes). One int16 passed in a register, made from a code and
// never from a bool. Each layer names its own instance through a tag, so an
// engine step's result cannot pass for an app call's.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

template <class Layer>
class [[nodiscard]] CodedResult {
  public:
    constexpr CodedResult() = default;  // ok
    // From a code as the calls give it: 0 is ok.
    constexpr CodedResult(int16_t code) : code_(code) {}  // NOLINT: codes pass as results
    // A bool says nothing of which error.
    template <class T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
    CodedResult(T) = delete;

    constexpr bool ok() const { return code_ == 0; }
    constexpr int16_t code() const { return code_; }
    friend constexpr bool operator==(CodedResult a, CodedResult b) { return a.code_ == b.code_; }

  private:
    int16_t code_ = 0;
};

}  // namespace engine
