// The window manager's start-up calls: the queue size and the keyboard.
#include "win/start_up.h"

extern "C" {

BOOL WINAPI SetMessageQueue(int) {
    return TRUE;
}

int WINAPI GetKeyboardType(int nTypeFlag) {
    // The enhanced 101/102-key keyboard: type 4, subtype 0, 12 function keys.
    constexpr int kAnswers[] = {4, 0, 12};
    return nTypeFlag >= 0 && nTypeFlag < 3 ? kAnswers[nTypeFlag] : 0;
}

}  // extern "C"
