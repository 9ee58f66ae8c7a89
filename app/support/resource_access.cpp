// The resource library's loader and the resource readers.
#include "app/support/resource_access.h"

#include <cstring>

#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/resource_loaders.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/dialogs.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/start_up.h"

namespace {

constexpr const char* kResourceLibrary = "QXRSRC.DLL";

// The refusal: the library's own texts, no owner window.
void ShowOneCopyOnly(HINSTANCE library) {
    char caption[256] = {};
    char text[256] = {};
    LoadStringA(library, kProductNameString, caption, sizeof caption);
    LoadStringA(library, kOneCopyUnderWin32sString, text, sizeof text);
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

}  // namespace

bool LoadResourceLibrary() {
    // Cleared first, so that every failure below leaves no library set.
    ResourceInstance = nullptr;
    ResourceResult = 0;
    OFSTRUCT found{};
    // OF_EXIST only looks for the file and closes it again; the full path it finds is the one
    // loaded.
    if (OpenFile(kResourceLibrary, &found, OF_EXIST) == HFILE_ERROR) return false;
    HINSTANCE library = LoadLibraryA(found.szPathName);
    if (!library) return false;
    if (!SetQXToolsResourceInstance(library)) {
        // The message's texts come from the library, so it is freed only afterwards.
        ShowOneCopyOnly(library);
        FreeLibrary(library);
        return false;
    }
    ResourceInstance = library;
    return true;
}

void UnloadResourceLibrary() {
    if (ResourceInstance) FreeLibrary(ResourceInstance);
    // Cleared so that a second call does not free the library again.
    ResourceInstance = nullptr;
}

Handle GetAppResource(uint32_t type, int16_t id) {
    return ML_GetResource(type, id, ResourceInstance, &ResourceResult);
}

// A null module means the resource library. The bytes are copied into a new handle that the caller
// owns and that does not depend on the module staying loaded. The result is null when the resource
// is not found or the handle cannot be made.
Handle GetNamedAppResource(const char* name, HINSTANCE module) {
    if (!module) module = ResourceInstance;
    HRSRC found = module ? FindResourceA(module, name, RT_RCDATA) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;
    const DWORD size = SizeofResource(module, found);
    Handle copy = NewHandle(size);
    if (copy) std::memcpy(*copy, bytes, size);
    return copy;
}

void ReleaseAppResource(Handle resource) {
    ML_ReleaseResource(resource, &ResourceResult);
}

void GetIndexedString(uint8_t* out, int16_t listId, int16_t index) {
    // An empty string is the result if the call below writes nothing.
    out[0] = 0;
    ML_GetIndString(ResourceInstance, out, listId, index, "STR_");
}

void GetIndexedStringAlt(uint8_t* out, int16_t listId, int16_t index) {
    GetIndexedString(out, listId, index);
}

Handle GetString(int16_t id) {
    return ML_GetString(ResourceInstance, id);
}

Handle NewString(const uint8_t* s) {
    return ML_NewString(0, s);
}

HCURSOR GetCursor(int16_t id) {
    return ML_GetCursor(ResourceInstance, id);
}

void GetIndPattern(Pattern* pattern, int16_t listId, int16_t index) {
    ML_GetIndPattern(ResourceInstance, pattern->rows, listId, index);
}

// AppScrap and ResourceInstance are passed by value, so InitScrap and LoadResourceLibrary come
// first; CurrentPort goes by address, so later changes of port can be seen.
bool InitStyledText(int32_t colourFlag, int32_t patternList) {
    // Only the low byte of the result counts: 0x0100 would be false.
    return (ML_QTEInit(&CurrentPort, AppScrap, ResourceInstance, colourFlag, patternList) & 0xFF) !=
           0;
}
