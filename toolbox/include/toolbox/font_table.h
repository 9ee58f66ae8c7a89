// The font table: font numbers throughout the program (text styles, port
// records, stored documents) are indexes into one table of faces built at
// start-up from the fonts of the screen and of the current printer. Entries
// 0 ("System") and 1 ("MS Sans Serif", or the Japanese system face on a
// Shift-JIS system) are fixed; the screen's faces follow in the order the
// device lists them, then the faces only the printer has. A font number
// stays valid until the next InitFonts; faces keep their numbers across a
// rebuild only while the devices list them in the same order.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

// Font types.
enum : int16_t {
    kScreenFont = 0,
    kPrinterFont = 1,
    kTrueTypeFont = 2,
    kManagerFont = 3,  // a PostScript face the outside font manager supplies
};

// Builds (or rebuilds) the table: binds the font manager (once), frees an
// old table and the font cache's idle fonts, enumerates the screen and the
// printer ("Printer" of the preferences, else WIN.INI's "device"; none, or
// one that cannot be reached, adds nothing), reads the TrueType bold
// thresholds, and empties the editor's measurement cache.
QXTOOLS_API void InitFonts(void);
// The font's face name, length-prefixed (32 bytes of room); empty for a
// negative number or one beyond the table.
QXTOOLS_API void GetFontName(int16_t font, uint8_t* name);
// The first entry from 2 on whose name equals the length-prefixed name
// (case-sensitive; names cut to 32 characters); 0, the system font, when
// none does. Never 1.
QXTOOLS_API void GetFNum(const uint8_t* name, int16_t* font);
// The font's type (kScreenFont ...); 0 for a bad number.
QXTOOLS_API void GetFontType(int16_t font, int16_t* type);
// The character set the device reports for the face; 255 for a bad number.
QXTOOLS_API uint8_t GetCharSet(int16_t font);
// A TrueType face's size below which bold is not simulated on screen (the
// face's setting of "4.0 TrueType", else its "Default Size", else 0); 0 for
// other faces and bad numbers.
QXTOOLS_API int16_t GetMinBoldSize(int16_t font);
// The face's pitch-and-family and character set bytes; both 0 for a bad
// number.
QXTOOLS_API void GetWinFontInfo(int16_t font, uint8_t* pitchAndFamily, uint8_t* charSet);

// Settings of section "4.0 Fonts". Reading: true with the value (or the
// default) in buffer; false with buffer emptied when there is none.
// Writing answers what ML_WriteOrleskProfileString answers (0: not stored).
QXTOOLS_API Boolean GetFontProfileString(const char* key, const char* defaultText, char* buffer,
                                         int32_t size);
QXTOOLS_API int32_t WriteFontProfileString(const char* key, const char* value);

// The outside font manager, bound by InitFonts under Windows 95 (QXATM32)
// and Win32s (QXCOMM32). Each answers 0 when nothing is bound.
// Non-zero when the manager supplies the face (at weight 400).
QXTOOLS_API int32_t ATMFontAvailable(const char* face);
// Non-zero when the manager is running.
QXTOOLS_API int32_t ATMProperlyLoaded(void);
// Exact character widths on, around selecting one of its fonts; then off.
QXTOOLS_API int32_t ATMForceExactWidth(void);
QXTOOLS_API int32_t ATMClearAllForce(void);
