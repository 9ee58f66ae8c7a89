// The document window's parts of the file commands, least forms.
#include "app/docwindow/window_commands.h"

#include "app/support/call_log.h"

bool SetFileMultiUser(DocumentRecord*, bool, bool on) {
    LogCall(on ? "SetFileMultiUser on" : "SetFileMultiUser off");
    return false;
}

int16_t ImportPictureCommand(DocumentRecord*) {
    LogCall("ImportPictureCommand");
    return 0;
}

void ImportMovieCommand() {
    LogCall("ImportMovieCommand");
}
