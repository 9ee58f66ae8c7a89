// The nearest place to step from.
#include "records/nearest_places.h"

Approach NearestPlace(int32_t target, int32_t current, int32_t count, int32_t backCost) {
    const auto cost = [backCost](int64_t steps) {
        // Costs are 64-bit so that a long way back times backCost cannot overflow. With backCost
        // 64, two steps back cost 128, so target 10 is reached from the first item, not from
        // current 12.
        return steps >= 0 ? steps : -steps * int64_t(backCost < 1 ? 1 : backCost);
    };
    Approach best{StartPlace::kFirst, target};
    int64_t least = cost(target);
    if (current >= 0 && cost(int64_t(target) - current) <= least) {
        best = {StartPlace::kCurrent, target - current};
        least = cost(best.steps);
    }
    if (count > 0 && target < count && cost(int64_t(target) - (count - 1)) < least)
        best = {StartPlace::kLast, target - (count - 1)};
    return best;
}
