// Disposal of live OLE objects. No notification is deferred for an object
// yet (nothing loads one), so there is none to run before it goes.
#include "app/docwindow/ole_objects.h"

#include "app/docwindow/doc_window.h"
#include "app/support/memory_calls.h"
#include "ole/qxole.h"

int32_t DisposeOleObject(QxOleObject* object) {
    if (!object) return 0;
    auto reference = reinterpret_cast<Handle>(QxOleGetRefCon(object));
    auto user = reinterpret_cast<Handle>(QxOleGetUserData(object));
    const int32_t result = QxOleDeleteObject(object);
    if (reference) DisposeHandle(reference);
    if (user) DisposeHandle(user);
    return result;
}

bool OpenActiveObject(DocumentRecord* d, QxOleObject* object) {
    if (!d || !object) return false;
    SetUndoAction(d, 0);
    return true;
}

LRESULT HandleOleNotification(WindowPtr, UINT, WPARAM, LPARAM) {
    return 0;
}
