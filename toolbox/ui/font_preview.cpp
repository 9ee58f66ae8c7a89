// The font preview cache, in its least form: no cache file is opened, so
// no face has a preview yet.
#include "toolbox/font_preview.h"

void InitFontFile(void) {}

HLOCAL GetFontBitmap(const char*, void**) {
    return nullptr;
}

Boolean FontBitmapExists(const char*) {
    return false;
}
