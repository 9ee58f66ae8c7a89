// The outcome of the engine's internal steps: ok, or one of the codes the
// exported calls report. An exported call turns it into its return value and
// the handle's last error.
#pragma once

#include "engine/coded_result.h"

namespace engine {

using Result = CodedResult<struct EngineSteps>;
static_assert(std::is_trivially_copyable_v<Result> && sizeof(Result) == sizeof(int16_t));

}  // namespace engine
