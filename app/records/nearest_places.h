// Reaching an item of an ordered run of keys by single steps from the
// nearest place a walk can start at: the first item, the item the walk
// already stands on, or the last item when the run's length is known.
//
// Thread: any (no state).
#pragma once

#include <cstdint>

// A step back in a level reads the level's block from its start up to the
// key: it costs about as much as this many steps forwards (which go on from
// where the last one stopped, or run in one walk).
constexpr int32_t kBackStepCost = 64;

enum class StartPlace : uint8_t { kFirst, kCurrent, kLast };

struct Approach {
    StartPlace from = StartPlace::kFirst;
    int32_t steps = 0;  // from that place: forward above 0, back below 0
};

// target and current are 0-based; current -1: the walk stands on no known
// item; count -1: the run's length is not known (no start from the last).
// backCost: what one step back costs against one step forward (at least
// 1). Ties keep the current item, then the first.
Approach NearestPlace(int32_t target, int32_t current, int32_t count, int32_t backCost);
