/*
 * Both entries only log their call; the dialog also clears createNew and answers false.
 */
#include "app/files/open_commands.h"

#include "app/support/call_log.h"

bool NewDatabaseDialog(FileSpec*, bool* createNew) {
    LogCall("NewDatabaseDialog");
    *createNew = false;
    return false;
}

void NewDatabaseFile(FileSpec*, bool, int16_t) {
    LogCall("NewDatabaseFile");
}
