// The outcome of the app's slot and record calls: ok, or the code that
// failed them. The caller reads it; any alert for it was raised through the
// alert reporter (support/alert_reporter.h) when it happened.
#pragma once

#include "engine/coded_result.h"

namespace app {

using Result = engine::CodedResult<struct AppCalls>;
static_assert(std::is_trivially_copyable_v<Result> && sizeof(Result) == sizeof(int16_t));

}  // namespace app
