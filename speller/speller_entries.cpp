// The spelling library's entries in their least form: the library starts
// (there is no proofing engine to load yet), and the dictionary calls find
// no dictionary, so that the program's spelling commands report none.
#include <cstdint>

#include "win/types.h"

QX_EXPORT int WINAPI SPInitSpeller() {
    return 1;
}

QX_EXPORT int WINAPI FreeSpeller() {
    return 0;
}

// 1: failure, no dictionary was opened; neither is marked loaded.
QX_EXPORT int16_t WINAPI SP_LoadSpell(const char*, const char*, int32_t, int32_t,
                                      uint8_t* mainLoaded, uint8_t*, int32_t) {
    if (mainLoaded) *mainLoaded = 0;
    return 1;
}

QX_EXPORT void WINAPI SP_UnloadSpell(uint8_t, uint8_t) {}

// 0: no questionable word (there is no dictionary to question it).
QX_EXPORT int16_t WINAPI SP_FindBadWord(const char*, int32_t, int32_t*, int32_t*, int32_t*,
                                        int32_t) {
    return 0;
}

// 1: check-as-you-type cannot start without a dictionary.
QX_EXPORT int16_t WINAPI SP_InitAYT(int32_t* session) {
    if (session) *session = 0;
    return 1;
}
