// Resources and clipboard for the editor, through the start-up's module and
// owner window.
#include "text/library_calls.h"

#include "text/editor_start.h"
#include "toolbox/resource_loaders.h"
#include "toolbox/scrap.h"

namespace text {
namespace {

// The scrap calls read only the owner of the record they are given.
ScrapRecord OwnerScrap() {
    ScrapRecord record{};
    record.owner = qte::OwnerWindow();
    return record;
}

}  // namespace

Handle GetLibraryResource(ResType type, int16_t id) {
    OSErr error = noErr;
    Handle h = ML_GetResource(type, id, qte::ResourceModule(), &error);
    return error == noErr ? h : nullptr;
}

void ReleaseLibraryResource(Handle resource) {
    OSErr error = noErr;
    if (resource) ML_ReleaseResource(resource, &error);
}

OSErr ZeroClipboard() {
    const ScrapRecord record = OwnerScrap();
    return ML_ZeroScrap(&record);
}

int32_t GetClipboard(Handle into, OSType type, int32_t* offset) {
    const ScrapRecord record = OwnerScrap();
    int32_t ignored = 0;
    return ML_GetScrap(&record, into, type, offset ? offset : &ignored);
}

OSErr PutClipboard(int32_t count, OSType type, const void* data) {
    const ScrapRecord record = OwnerScrap();
    return ML_PutScrap(&record, count, type, data);
}

OSErr PutClipboardText(int32_t count, const void* text) {
    const ScrapRecord record = OwnerScrap();
    return ML_PutScrapTEXT(&record, count, text);
}

bool ClipboardHasText() {
    return GetClipboard(nullptr, ScrapType("TEXT"), nullptr) > 0;
}

}  // namespace text
