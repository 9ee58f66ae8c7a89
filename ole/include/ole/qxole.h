// QXOLE, the OLE support library: so far the least of it that the drag
// manager binds, namely data objects holding one global block per clipboard
// format (a format offered without data is rendered on demand through the
// owner's call-back), drop targets that turn the platform's drop calls into
// calls of a call-back, and the drag loop. The exports are stdcall names
// ("_QxOleNewDataObj@8"), which the platform's GetProcAddress finds under
// their plain names. Every export answers 0 (or does nothing) for a null
// object. Loaded OLE objects, the clipboard and Paste Special come later.
//
// Thread: the program's main thread only (OLE's own rule).
#pragma once

#include <cstdint>

#include "win/ole2.h"
#include "win/types.h"

// A data object of the library; it is an IDataObject.
struct QxOleDataObj;
// A window's drop target made by QxOleRegisterDragTarget.
struct QxOleDropTarget;
// A document window's container document, and an object record in one.
struct QxOleDoc;
struct QxOleObject;

// Asked by a data object for a format offered without data: the format and
// the object's reference value; non-zero when it supplied the data
// (normally through QxOleSetData on the same object).
typedef BOOL(WINAPI* QxOleRenderProc)(UINT format, intptr_t reference);
// Called by a drop target: message 0 enter, 1 over, 2 leave, 3 drop; the
// drag's data object; the target's reference value; the key state (MK_
// flags); an effect that starts at 0. Non-zero when the effect it set is
// the one to take, else the target takes none.
typedef BOOL(WINAPI* QxOleDropProc)(int32_t message, IDataObject* data, intptr_t reference,
                                    DWORD keyState, DWORD* effect);

// Drag loop results.
constexpr int32_t kQxOleDropMoved = 0;
constexpr int32_t kQxOleDropCopied = 1;  // also a drop that no target took
constexpr int32_t kQxOleDragCancelled = -2;
constexpr int32_t kQxOleDragFailed = -1;

// ---- Data objects -----------------------------------------------------------------
// A new empty data object (one reference), null when memory is short.
QX_EXPORT QxOleDataObj* WINAPI QxOleNewDataObj(QxOleRenderProc render, intptr_t reference);
// Frees a data object of this library with every block it holds (whatever
// its count); any other object is left alone.
QX_EXPORT void WINAPI QxOleDeleteDataObj(IDataObject* data);
// Offers the format: with bytes, a copy of `count` of them in new global
// memory that the object owns (replacing what the format held); without,
// the format is promised and rendered when asked for. 1 when the object
// took it; 0 when memory is short or the object refused (it holds 32
// formats at most).
QX_EXPORT int32_t WINAPI QxOleSetData(IDataObject* data, UINT format, const void* bytes,
                                      uint32_t count);
// Offers an OLE object's formats: there are no OLE objects yet, so 0.
QX_EXPORT int32_t WINAPI QxOleSetOleData(IDataObject* data, void* object);
// The format's data as a global block that the caller frees; null when
// the object cannot give it.
QX_EXPORT HGLOBAL WINAPI QxOleGetData(IDataObject* data, UINT format);
// 1 when the object can give the format (also when only promised); with
// no object, when the clipboard offers it.
QX_EXPORT int32_t WINAPI QxOleQueryGetData(IDataObject* data, UINT format);
// 1 for the six OLE formats: "Embed Source", "Embedded Object",
// "FileName", "Link Source", "Object Descriptor", "Link Source Descriptor".
QX_EXPORT int32_t WINAPI QxOleIsOleFormat(UINT format);
// The object's AddRef and Release: the count they answer.
QX_EXPORT ULONG WINAPI QxOleAddRef(IUnknown* object);
QX_EXPORT ULONG WINAPI QxOleRelease(IUnknown* object);
// An OLE object descriptor block; none is made yet, so null.
QX_EXPORT HGLOBAL WINAPI QxOleNewObjectDescriptor(const CLSID* cls, DWORD aspect, HDC dc,
                                                  int32_t width, int32_t height, const POINT* grab,
                                                  DWORD status, const char* fullType,
                                                  const char* source);

// ---- Drag and drop ----------------------------------------------------------------
// Runs the drag loop with the data object (x and y are not used): the left
// button's release drops, Escape cancels. kQxOleDropMoved, kQxOleDropCopied,
// kQxOleDragCancelled or kQxOleDragFailed (also for no data object).
QX_EXPORT int32_t WINAPI QxOleDoDragDrop(int32_t x, int32_t y, IDataObject* data);
// Makes the window's drop target and registers it; the target is returned
// also when the window could not be registered (it then gets no calls);
// null when memory is short.
QX_EXPORT QxOleDropTarget* WINAPI QxOleRegisterDragTarget(HWND window, QxOleDropProc proc,
                                                          intptr_t reference);
// Revokes the window's registration and frees the target.
QX_EXPORT void WINAPI QxOleUnRegisterDragTarget(QxOleDropTarget* target);

// ---- OLE objects --------------------------------------------------------------------
// An object record of a container document keeps the caller's reference
// value, user value (the library never reads either) and flag byte. No
// object is loaded into a record yet: records are made, read and freed.
// A new record; null without a document or when memory is short.
QX_EXPORT QxOleObject* WINAPI QxOleNewObject(QxOleDoc* document, intptr_t reference, intptr_t user,
                                             uint8_t flag);
// Frees the record, not the caller's values; S_OK (0).
QX_EXPORT HRESULT WINAPI QxOleDeleteObject(QxOleObject* object);
// The values the record keeps.
QX_EXPORT intptr_t WINAPI QxOleGetRefCon(QxOleObject* object);
QX_EXPORT intptr_t WINAPI QxOleGetUserData(QxOleObject* object);

// ---- Container documents and objects in place ---------------------------------------
// No OLE object is embedded or activated in place yet: the container
// document of a window is a record of its window and path only, no object
// is ever active in place, and the calls that tell such an object of the
// frame's state have nobody to tell.
// The container document of a document window (path: the file's full
// path); null when memory is short.
QX_EXPORT QxOleDoc* WINAPI QxOleNewDoc(HWND window, const char* path);
// Frees the document (a null one is left alone).
QX_EXPORT void WINAPI QxOleDeleteDoc(QxOleDoc* document);
// The frame was activated (1) or deactivated (0); its client area changed
// size; the F1 help state changed; a document's context-help mode changed.
QX_EXPORT void WINAPI QxOleFrameWindowActivate(BOOL active);
QX_EXPORT void WINAPI QxOleFrameWindowResized(int32_t width, int32_t height);
QX_EXPORT void WINAPI QxOleFrameSetF1HelpState(BOOL on);
QX_EXPORT void WINAPI QxOleDocContextSensitiveHelp(QxOleDoc* document, BOOL on);
// Gives the keyboard focus to the object active in place (none).
QX_EXPORT void WINAPI QxOleSetIPFocus();
// The window of the object while active in place: null (none is).
QX_EXPORT HWND WINAPI QxOleGetInPlaceHwnd(QxOleObject* object);
// Non-zero while the object (its user interface) is active in place: 0.
QX_EXPORT int32_t WINAPI QxOleIsInPlaceActive(QxOleObject* object);
QX_EXPORT int32_t WINAPI QxOleIsInPlaceUIActive(QxOleObject* object);
// The object's type name and verbs (a block of count entries, each a
// 32-bit flag and a zero-ended name, freed by the caller with GlobalFree):
// 0, no object has verbs yet; the outputs are cleared.
QX_EXPORT int32_t WINAPI QxOleGetObjectVerbs(QxOleObject* object, char* typeName,
                                             int32_t* verbCount, HGLOBAL* verbs);
