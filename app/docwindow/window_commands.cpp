// The document window's parts of the file commands, least forms.
#include "app/docwindow/window_commands.h"

#include "app/support/call_log.h"

int16_t ImportPictureCommand(DocumentRecord*) {
    LogCall("ImportPictureCommand");
    return 0;
}

void ImportMovieCommand() {
    LogCall("ImportMovieCommand");
}
