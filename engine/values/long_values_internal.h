// What the two long-value calls share (internal to the engine). The long
// form itself: engine/long_values.h.
#pragma once

#include <cstdint>

namespace engine {

// Values up to this length are stored as the key's ordinary value.
constexpr int32_t kLongestPlainValue = 366;
// The piece size before the room taken by the keys around it.
constexpr int kPieceBase = 496;
// Room kept free at the end of the memory while pieces are read, and the
// step it grows by when less is left.
constexpr uint32_t kReadSlack = 494;
constexpr uint32_t kReadGrowth = 16384;

// Key paths of the total (one-byte key FF) and of the caller's text (00).
inline constexpr uint8_t kTotalKey[] = {2, 1, 0xFF};
inline constexpr uint8_t kTextKey[] = {2, 1, 0x00};

// The bytes of the piece under serial (a one-segment path) of the value
// under key (a path relative to the level of handle `level`): 496 less the
// serial's path length, less 1 for a serial above 63, less the key path's
// length beyond 2; never more than an ordinary value (so that every value
// too long for one is split); and cut so that the piece with the open-level
// entries of all levels around it fits one block. Below 1 when the levels
// leave no room.
int PieceSize(uint16_t level, const uint8_t* key, const uint8_t* serial);

}  // namespace engine
