// The scrap over the system clipboard.
#include "toolbox/scrap.h"

#include "win/clipboard.h"

int32_t ML_ZeroScrap(void) {
    if (!OpenClipboard(nullptr)) return -1;
    EmptyClipboard();
    CloseClipboard();
    return 0;
}
