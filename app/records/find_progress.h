// The texts of the find progress display (string list 284) and the item
// that shows them.
#pragma once

#include <cstdint>

constexpr int16_t kFindDialog = 284;
constexpr int16_t kFindStrings = 284;
constexpr int16_t kFindProgressTextItem = 3;
enum : int16_t {
    kFindingText = 1,    // "Finding..."
    kIndexingText = 2,   // "Records remaining to index:"
    kUnindexedText = 3,  // "Unindexed records to search:"
};
