// The Objects menu's operations, least forms.
#include "app/docwindow/object_commands.h"

#include <string>

#include "app/files/documents.h"
#include "app/support/call_log.h"
#include "app/support/pending_ole_object.h"
#include "ole/qxole.h"
#include "win/windows.h"

// Serves the commands for embedded objects. The edit, insert, verb and convert commands write a
// line to the call log, while the two queries find the pending object and count its verbs.
void EditLinksCommand(DocumentRecord*) {
    LogCall("EditLinksCommand");
}

void InsertObjectCommand(DocumentRecord*) {
    LogCall("InsertObjectCommand");
}

void DoObjectVerbCommand(DocumentRecord*, int16_t verb) {
    LogCall("DoObjectVerbCommand " + std::to_string(verb));
}

void ConvertObjectCommand(DocumentRecord*, QxOleObject* object) {
    LogCall(object ? "ConvertObjectCommand object" : "ConvertObjectCommand none");
}

QxOleObject* CommandOleObject(DocumentRecord* window) {
    // Outside layout mode there is no object to act on, even if one is pending.
    if (!window || window->windowMode != kModeLayout) return nullptr;
    HWND pendingWindow = nullptr;
    QxOleObject* object = nullptr;
    GetPendingOleObject(&pendingWindow, &object, nullptr);
    return object;
}

int32_t ObjectVerbCount(QxOleObject* object) {
    if (!object) return 0;
    char typeName[256] = {};
    int32_t count = 0;
    HGLOBAL verbs = nullptr;
    QxOleGetObjectVerbs(object, typeName, &count, &verbs);
    // Just the count is wanted, so the verb block received with it is freed at once.
    if (verbs) GlobalFree(verbs);
    return count;
}
