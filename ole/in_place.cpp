// Container documents, their object records (no object is loaded into one
// yet), and the calls about objects active in place, which have no object to
// tell until objects can be embedded.
#include <new>
#include <string>

#include "ole/qxole.h"

struct QxOleDoc {
    HWND window;
    std::string path;
};

QxOleDoc* WINAPI QxOleNewDoc(HWND window, const char* path) {
    return new (std::nothrow) QxOleDoc{window, path ? path : ""};
}

void WINAPI QxOleDeleteDoc(QxOleDoc* document) {
    delete document;
}

void WINAPI QxOleFrameWindowActivate(BOOL) {}
void WINAPI QxOleFrameWindowResized(int32_t, int32_t) {}
void WINAPI QxOleFrameSetF1HelpState(BOOL) {}
void WINAPI QxOleDocContextSensitiveHelp(QxOleDoc*, BOOL) {}
void WINAPI QxOleSetIPFocus() {}

HWND WINAPI QxOleGetInPlaceHwnd(QxOleObject*) {
    return nullptr;
}

int32_t WINAPI QxOleIsInPlaceActive(QxOleObject*) {
    return 0;
}

int32_t WINAPI QxOleIsInPlaceUIActive(QxOleObject*) {
    return 0;
}

int32_t WINAPI QxOleGetObjectVerbs(QxOleObject*, char* typeName, int32_t* verbCount,
                                   HGLOBAL* verbs) {
    if (typeName) *typeName = 0;
    if (verbCount) *verbCount = 0;
    if (verbs) *verbs = nullptr;
    return 0;
}

struct QxOleObject {
    QxOleDoc* document;
    intptr_t reference;
    intptr_t user;
    uint8_t flag;
};

QxOleObject* WINAPI QxOleNewObject(QxOleDoc* document, intptr_t reference, intptr_t user,
                                   uint8_t flag) {
    if (!document) return nullptr;
    return new (std::nothrow) QxOleObject{document, reference, user, flag};
}

HRESULT WINAPI QxOleDeleteObject(QxOleObject* object) {
    delete object;
    return S_OK;
}

intptr_t WINAPI QxOleGetRefCon(QxOleObject* object) {
    return object ? object->reference : 0;
}

intptr_t WINAPI QxOleGetUserData(QxOleObject* object) {
    return object ? object->user : 0;
}
