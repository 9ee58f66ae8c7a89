// The project's assert, for invariants that a comment states and a caller
// must keep (a position inside a block, a descriptor on its lists, a live
// slot). It never stands in for an error that bad input can cause: those are
// reported as error codes.
//
// Active where QX_ASSERTS is defined (the Debug build type: the debug and ci
// presets); elsewhere the condition is compiled out and never evaluated, so an
// assert costs the optimized build nothing. A failed assert reports its file,
// line and expression on standard error and aborts.
#pragma once

#include "win/types.h"

namespace plat {

[[noreturn]] [[gnu::cold]] WINBASEAPI void AssertFailed(const char* file, int line,
                                                        const char* expression);

}  // namespace plat

#if defined(QX_ASSERTS)
#define QX_ASSERT(condition)                           \
    (__builtin_expect(static_cast<bool>(condition), 1) \
         ? static_cast<void>(0)                        \
         : ::plat::AssertFailed(__FILE__, __LINE__, #condition))
#else
// Unevaluated: names used only in asserts still count as used.
#define QX_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
