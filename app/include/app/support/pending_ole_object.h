// The pending OLE object: one live object at a time that the document
// windows' clipboard and drag code remember with its window and the kind
// text of its layout object (at most five characters). Remembering another
// disposes of the one before through the document window layer's services.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"
#include "win/types.h"

struct QxOleObject;

// What the pending object asks of the document window layer.
class OleObjectServices {
  public:
    virtual ~OleObjectServices() = default;
    virtual int32_t DisposeObject(QxOleObject* object) = 0;
};

inline OleObjectServices* InstallOleObjectServices(OleObjectServices* services) {
    return InstalledServices<OleObjectServices>::Install(services);
}

// Disposes of the object remembered before (when there is one), then
// remembers window, object and the first five characters of kind (a
// length-prefixed text; none: empty).
void SetPendingOleObject(HWND window, QxOleObject* object, const uint8_t* kind);
// The remembered values; kind (six bytes) only when given.
void GetPendingOleObject(HWND* window, QxOleObject** object, uint8_t* kind);
// Forgets the remembered values without disposing of anything.
void ClearPendingOleObject();
