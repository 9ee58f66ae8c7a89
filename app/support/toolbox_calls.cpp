// The command line, byte order, stack room, movies and the empty calls.
#include "app/support/toolbox_calls.h"

#include <algorithm>

#include "app/support/stack_reserve.h"
#include "app/support/toolbox_context.h"
#include "toolbox/movies.h"

namespace {

// The nominal stack budget deep recursions measure against, in bytes.
constexpr intptr_t kStackBudget = 32768;
// The first movie toolkit version the program works with.
constexpr uint32_t kLeastMovieVersion = 11008;
// The toolkit's answer for a version that is too old.
constexpr int32_t kMoviesTooOld = 5;

void ReverseBytes(void* value, size_t count) {
    auto* bytes = static_cast<uint8_t*>(value);
    std::reverse(bytes, bytes + count);
}

}  // namespace

void CountAppFiles(int16_t* message, int16_t* count) {
    ML_CountAppFiles(message, count, CommandLineText);
}

void GetAppFiles(int16_t index, AppFileRecord* file) {
    ML_GetAppFiles(index, file, CommandLineText);
}

void SwapLongInPlace(void* value) {
    ReverseBytes(value, 4);
}
void SwapDoubleInPlace(void* value) {
    ReverseBytes(value, 8);
}

int32_t StackSpace() {
    // Full-width addresses: a 16-bit difference wraps once the stack is
    // 64 KB deep and reports a full budget on a nearly exhausted stack.
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const intptr_t used = StackBase > here ? intptr_t(StackBase - here) : 0;
    const intptr_t real = intptr_t(RemainingStack());
    return int32_t(std::min(kStackBudget - used, real));
}

int32_t InitMovies() {
    uint32_t version = 0;
    const int32_t result = XQTInitialize(&version);
    return result == 0 && version < kLeastMovieVersion ? kMoviesTooOld : result;
}

void ExitMovies() {
    XQTTerminate();
}

void MoreMasters() {}
void ClearAppFile(int16_t) {}
void FlushEvents(int16_t, int16_t) {}
bool RealFont(int16_t, int16_t) {
    return false;
}

int32_t ZeroResultStub(int32_t, void*, int32_t* result) {
    *result = 0;
    return 0;
}
