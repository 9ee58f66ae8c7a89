/*
 * Moves values between the clipboard and what the window has active: a container field, the
 * layout's objects or a preview page. Copying a container reads its stored value into a flavour
 * list and puts the items on the scrap; pasting runs the other way, gathering scrap flavours into
 * a list, saving that list as a named object and writing the object's key into the field. The
 * commands that change a field or the layout take an undo snapshot first and stop before the
 * change if that fails. The shared edit state says which field is active, what key it holds and
 * which document owns the value.
 */
#include "app/docwindow/clipboard_targets.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_selection.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/undo_actions.h"
#include "app/files/document_record.h"
#include "app/layout/layout_lists.h"
#include "app/layout/selection_summary.h"
#include "app/layout/size_palette_values.h"
#include "app/records/named_objects.h"
#include "app/records/record_edits.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"
#include "app/support/scrap_calls.h"
#include "ole/qxole.h"
#include "toolbox/image_pictures.h"
#include "toolbox/intl_text.h"
#include "win/memory.h"

namespace {

using namespace kinds;

// A flavour list freed with its items at the end of its scope.
class OwnedList {
  public:
    // Cleared at the start so that the destructor can dispose of the list even when nothing was
    // added.
    OwnedList() { ClearFlavorList(&list_); }
    ~OwnedList() { DisposeFlavorList(&list_); }
    // Not copyable: two owners would dispose of the same items twice.
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    FlavorList* get() { return &list_; }

  private:
    FlavorList list_{};
};

// The list code of a scrap code (reading order).
OSType ListCode(OSType scrap) {
    // Swaps the four bytes end for end: 0x50494354 becomes 0x54434950. A second swap gives the
    // first value back, so ScrapCode can use the same function.
    return (scrap & 0xFF) << 24 | ((scrap >> 8) & 0xFF) << 16 | ((scrap >> 16) & 0xFF) << 8 |
           (scrap >> 24);
}
OSType ScrapCode(OSType list) {
    return ListCode(list);
}

// The span points into the item's own memory and copies nothing, so it must not outlive the item
// in the list. How the data is reached depends on the item's kind: a Handle is dereferenced,
// anything else is treated as a global memory block.
std::span<const uint8_t> BytesOf(const FlavorList& l, uint16_t i) {
    const uint32_t size = FlavorDataSize(l.items[i].data, l.kinds[i]);
    if (l.kinds[i] == kFlavorHandle) {
        Handle h = reinterpret_cast<Handle>(l.items[i].data);
        return {reinterpret_cast<const uint8_t*>(h ? *h : nullptr), h ? size : 0};
    }
    auto block = reinterpret_cast<HGLOBAL>(l.items[i].data);
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    GlobalUnlock(block);
    return {at, size};
}

bool ListHolds(const FlavorList& l, ContainerKind k) {
    return FindFlavor(l, k.list()) != 0;
}

// Puts one stored item on the scrap under its rules; noErr or the failure.
OSErr PutItem(const FlavorList& l, uint16_t i, bool hasMeta) {
    const OSType code = l.items[i].type;
    const std::span<const uint8_t> bytes = BytesOf(l, i);
    if (code == kPict.list()) {
        // A value with both offers the metafile alone.
        if (hasMeta) return noErr;
        // PutScrapPICT takes a Handle, so the bytes go into a temporary one, freed here whether or
        // not the put succeeded. The sound case below works the same way.
        Handle pict = NewHandle(uint32_t(bytes.size()));
        if (!pict) return kKindMemory;
        if (!bytes.empty()) std::memcpy(*pict, bytes.data(), bytes.size());
        const OSErr e = PutScrapPICT(pict);
        DisposeHandle(pict);
        return e;
    }
    if (code == kMeta.list()) return PutFlatMetaOnScrap(bytes);
    if (code == kSound.list()) {
        Handle snd = NewHandle(uint32_t(bytes.size()));
        if (!snd) return kKindMemory;
        if (!bytes.empty()) std::memcpy(*snd, bytes.data(), bytes.size());
        const OSErr e = PutScrapSnd(snd);
        DisposeHandle(snd);
        return e;
    }
    // Other kinds go over byte for byte; just the code is turned back from list order to scrap
    // order.
    return PutScrap(int32_t(bytes.size()), ScrapCode(code), bytes.data());
}

// A JPEG or GIF item of a value without "PICT" decoded as an extra PICT.
Handle ConvertedPicture(const FlavorList& l, uint16_t i) {
    // Null for an item of another kind, or when memory runs out, so the caller can offer it every
    // item in turn. A picture that does come back belongs to the caller.
    const OSType code = l.items[i].type;
    if (code != kJpeg.list() && code != kGif.list()) return nullptr;
    const std::span<const uint8_t> bytes = BytesOf(l, i);
    Handle raw = NewHandle(uint32_t(bytes.size()));
    if (!raw) return nullptr;
    if (!bytes.empty()) std::memcpy(*raw, bytes.data(), bytes.size());
    Handle pict = code == kJpeg.list() ? JPEGtoPICT(raw, nullptr, nullptr) : GIFtoPICT(raw);
    DisposeHandle(raw);
    return pict;
}

OSErr PutEmbedded(DocumentRecord* owner, const FlavorList& l) {
    const auto handleOf = [&](ContainerKind k) {
        // Both the code and the kind must match: an item held as global memory is passed over, and
        // a code not found goes on as a null handle.
        for (uint16_t i = 0; i < l.count; ++i)
            if (l.items[i].type == k.list() && l.kinds[i] == kFlavorHandle)
                return reinterpret_cast<Handle>(l.items[i].data);
        return Handle{};
    };
    return PutEmbeddedObjectOnClipboard(owner, handleOf(kEmbedded), handleOf(kOleRef), nullptr,
                                        nullptr);
}

// Reports the refusal itself, so a caller that gets true just returns.
bool ReadOnlyField() {
    if (!(EditState().flags & kEditReadOnly)) return false;
    ReportError(kNotModifiable);
    return true;
}

// Whether the flavour is offered; the order of the gatherers tests these.
struct Offers {
    // A reference, not a copy: the flavour set must stay alive as long as the gathering runs.
    const FlavourSet& set;
    bool operator()(FlavourIndex i) const { return set.Has(i); }
};

// The picture step of a container paste. False: stop without storing.
bool GatherPicture(bool bitmapFirst, bool compatible, Offers has, FlavorList* list,
                   DocumentRecord* w, int16_t* error) {
    // Does nothing once an error is set, so the branches below can add one flavour after another
    // and the first failure is the one that comes back.
    const auto add = [&](OSType scrap) {
        if (*error == 0) *error = AddClipboardFlavour(list, scrap, w);
    };
    // One branch runs, the first that matches, so this order is the order of preference. With GIF,
    // JPEG and PICT offered, the GIF is taken, the PICT joins it if the document stores compatible
    // graphics, and the JPEG is left.
    if (has(kFlavourDocumentRef)) {
        add(kPictureRef.scrap());
    } else if (has(kFlavourGif) || has(kFlavourJpeg)) {
        add(has(kFlavourGif) ? kGif.scrap() : kJpeg.scrap());
        if (has(kFlavourPict) && compatible) add(kPict.scrap());
    } else if (has(kFlavourPict)) {
        add(kPict.scrap());
        // A flavour missing from the scrap is no error to AddClipboardFlavour, so the count is
        // tested too. It includes what earlier steps gathered: with a sound already in the list, a
        // missing PICT does not stop the paste.
        if (list->count == 0) return false;
        if (has(kFlavourEps)) add(kEps.scrap());
    } else if (bitmapFirst && has(kFlavourBitmap)) {
        // The bitmap moves ahead of the metafile alone; a reference, GIF, JPEG or PICT still comes
        // before it.
        add(kBitmap.scrap());
    } else if (has(kFlavourMetafile)) {
        add(kMeta.scrap());
        if (list->count == 0) return false;
        if (has(kFlavourEps)) add(kEps.scrap());
    } else if (has(kFlavourBitmap)) {
        add(kBitmap.scrap());
    }
    return true;
}

// Null until one is installed; RunPasteAsDialog then uses CancelledChooser.
PasteAsChooser g_chooser = nullptr;
std::string g_pasteSource;

// The least dialog: nothing chosen.
int16_t CancelledChooser(const std::vector<PasteAsEntry>&, bool, PasteAsChoice*) {
    return 0;
}

int16_t ScrapChangeCount() {
    // Meant for comparing two readings. Without scrap information both are 0 and count as
    // unchanged.
    const ScrapInfo* info = ML_InfoScrap(AppScrap);
    return info ? info->count : 0;
}

}  // namespace

// ---- Containers -------------------------------------------------------------------------------

DocumentRecord* ActiveContainerOwner(DocumentRecord* w) {
    // The value may live in another document than the window's. The document noted with the key
    // comes first, then the field's resolved one, then the window's own. Cut and paste clear
    // containerDocument, so after them the second choice applies.
    const FieldEditState& s = EditState();
    if (s.containerDocument) return s.containerDocument;
    return s.field.resolved ? s.field.resolved : w;
}

// True also when no value could be read: nothing is put and nothing is reported, and a cut then
// goes on to empty the field. False means that the failure has been reported here.
bool PutContainerOnScrap(const uint8_t* name, uint8_t objectKind, DocumentRecord* owner) {
    OwnedList value;
    if (!ReadContainerValue(owner, objectKind, name, value.get())) return true;
    const FlavorList& l = *value.get();
    // Looked up before the loop because the items are put one at a time, and a PICT must be held
    // back even if the metafile comes after it.
    const bool hasPict = ListHolds(l, kPict), hasMeta = ListHolds(l, kMeta);
    OSErr error = noErr;
    // An embedded object goes through the OLE call in place of the item loop.
    if (ListHolds(l, kEmbedded)) {
        error = PutEmbedded(owner, l);
    } else {
        Handle converted = nullptr;
        for (uint16_t i = 0; i < l.count && error == noErr; ++i) {
            // The first JPEG or GIF that decodes supplies the extra PICT, and later ones are not
            // tried. It is put after the loop, and freed even if an item failed.
            if (!hasPict && !converted) converted = ConvertedPicture(l, i);
            error = PutItem(l, i, hasMeta);
        }
        if (converted) {
            if (error == noErr) error = PutScrapPICT(converted);
            DisposeHandle(converted);
        }
    }
    if (error == noErr && ListHolds(l, kPictureRef))
        error = PutReferencedPictureOnScrap(owner, objectKind, name);
    if (error == noErr) return true;
    // Error 100 keeps its own number; any other becomes the general clipboard message.
    ReportError(error == 100 ? int16_t(100) : kClipboardFailed);
    if (DocumentRecord* active = ActiveField().document) active->undoKind = 0;
    return false;
}

// The scrap is emptied before the key is tested, so copying an empty container leaves an empty
// clipboard. The cut below differs: there the old contents stay.
void CopyActiveContainer(DocumentRecord* w) {
    (void)ZeroScrap();
    const FieldEditState& s = EditState();
    if (s.containerKey[0])
        (void)PutContainerOnScrap(s.containerKey.data(), objects::kContainer,
                                  ActiveContainerOwner(w));
}

void CutActiveContainer(DocumentRecord* w) {
    FieldEditState& s = EditState();
    if (ReadOnlyField()) return;
    // An empty container has nothing to cut: the clipboard keeps what it
    // held and there is nothing to undo.
    if (s.containerKey[0] == 0) {
        w->undoKind = 0;
        return;
    }
    // Taken before the scrap is emptied, so a failed snapshot leaves both clipboard and field as
    // they were.
    if (SetUndoAction(w, UndoByte(UndoKind::kCut), nullptr) != 0) {
        ReportError(kUndoSnapshotFailed);
        return;
    }
    (void)ZeroScrap();
    // A length byte and up to five characters. Working from a copy keeps the name fixed while the
    // value is read and put.
    const std::array<uint8_t, 6> key = s.containerKey;
    // The field is emptied after the value has reached the scrap. If the put fails the field keeps
    // its value, and with nothing changed there is nothing to undo.
    if (!PutContainerOnScrap(key.data(), objects::kContainer, ActiveContainerOwner(w))) {
        w->undoKind = 0;
        return;
    }
    SelectAllInField();
    s.containerKey.fill(0);
    s.containerDocument = nullptr;
    s.valueChanged = true;
    ActiveField().typed = true;
    // The emptied key and both change marks are in place before the store. The display is
    // refreshed even if the store fails, and the error is reported last.
    const int16_t error = StoreActiveField(0, 1, 0);
    UpdateActiveFieldDisplay();
    ReportError(error);
}

int16_t AddClipboardFlavour(FlavorList* list, OSType scrapCode, DocumentRecord* w) {
    OSErr e = noErr;
    const bool noPict = !StoresCompatibleGraphics(w);
    // These two are not read directly: they count as missing, which ends in 0 with nothing added.
    if (scrapCode == kDib.scrap() || scrapCode == kTiff.scrap()) {
        e = kKindMissing;
    } else if (scrapCode == kMeta.scrap()) {
        e = AddScrapMetafileFlavours(list, noPict);
    } else if (scrapCode == kBitmap.scrap()) {
        e = AddScrapBitmapFlavours(list);
    } else if (scrapCode == kWave.scrap()) {
        e = AddScrapWaveFlavours(list);
    } else {
        Handle h = NewHandle(0);
        int32_t offset = 0;
        const int32_t size = h ? GetScrap(h, scrapCode, &offset) : kKindMemory;
        if (size > 0 && !AddScrapFlavor(list, ListCode(scrapCode), reinterpret_cast<uint64_t>(h),
                                        kFlavorHandle))
            e = kKindMemory;  // the list is full
        else if (size < 0)
            e = OSErr(size);
        // Once added, the handle belongs to the list. In the other cases, an empty item among
        // them, it is freed here.
        if (size <= 0 || e != noErr) DisposeHandle(h);
    }
    // A flavour that is not there is no failure, so 0 does not promise that an item was added; a
    // caller that needs one tests the list's count.
    if (e == noErr || e == kKindMissing) return 0;
    return kClipboardFailed;
}

int16_t AddFileReferenceFlavours(FlavorList* list, DocumentRecord* w) {
    static constexpr ContainerKind kReferenceKinds[] = {
        {"NAME"}, {"MSPC"}, {"WSPC"}, {"FPTH"}, {"SPAT"}, {"RPTH"}, {"SRPT"}, {"Fali"}, {"alis"}};
    // Kinds the scrap lacks are skipped and a real failure ends the loop. If "NAME" and "FPTH"
    // alone hold data, the list gains two items.
    for (const ContainerKind& k : kReferenceKinds)
        if (const int16_t e = AddClipboardFlavour(list, k.scrap(), w)) return e;
    return 0;
}

int16_t GatherContainerFlavours(bool bitmapFirst, DocumentRecord* w, const FlavourSet& offered,
                                FlavorList* list) {
    const Offers has{offered};
    int16_t error = 0;
    const auto add = [&](OSType scrap) {
        if (error == 0) error = AddClipboardFlavour(list, scrap, w);
    };
    // An OLE object on the clipboard is the whole value.
    for (const ContainerKind k : {kLinkSource, kEmbedded, kEmbedSource, kOleFileName}) {
        // The first kind that succeeds is the whole result, and the ordinary flavours are not
        // looked at. A failure here is not passed on: the next kind is tried, then the flavours
        // below.
        if (AddClipboardOleFlavours(w, k, list, nullptr, !StoresCompatibleGraphics(w)) == noErr)
            return 0;
    }
    // File references win over movie data, while a movie path may join either. In the same way a
    // wave wins over a sound.
    if (has(kFlavourFileRef))
        error = AddFileReferenceFlavours(list, w);
    else if (has(kFlavourMovie))
        add(kMovie.scrap());
    if (has(kFlavourMoviePath)) add(kMoviePath.scrap());
    if (has(kFlavourWave))
        add(kWave.scrap());
    else if (has(kFlavourSound))
        add(kSound.scrap());
    if (error == 0 &&
        !GatherPicture(bitmapFirst, StoresCompatibleGraphics(w), has, list, w, &error))
        DisposeFlavorList(list), ClearFlavorList(list);
    // Cleared as well as disposed of, because the caller's OwnedList disposes of it again, and the
    // step above may already have emptied it. On an error the caller gets an empty list.
    if (error != 0) {
        DisposeFlavorList(list);
        ClearFlavorList(list);
    }
    return error;
}

int16_t StoreFlavoursInContainer(DocumentRecord* w, FlavorList* list, uint8_t undoKind) {
    FieldEditState& s = EditState();
    // Unlike ActiveContainerOwner this passes over containerDocument: the new value is saved with
    // the field's resolved document, and containerDocument is cleared below to match.
    DocumentRecord* own = s.field.resolved ? s.field.resolved : w;
    // Returned, not reported: both paste commands hand this function's result to ReportError.
    if (SetUndoAction(w, undoKind, nullptr) != 0) return kUndoSnapshotFailed;
    // Storing turns the items into lengths: the caller's list keeps its memory.
    FlavorList stored = *list;
    PrepareFlavorList(&stored);
    uint8_t name[256] = {};
    int16_t error = SaveNamedObject(own, objects::kContainer, name, &stored, true, false);
    // The key field has six bytes, a length and five characters. A name of 5 fills it exactly, a
    // name of 6 would run past its end, and a length of 0 would read as an empty container.
    if (error == 0 && (name[0] == 0 || name[0] > 5)) error = kClipboardFailed;
    if (error != 0) {
        w->undoKind = 0;
        return error;
    }
    SelectAllInField();
    // Zeroed first because the copy may be shorter than the key: a name of 3 characters copies 4
    // bytes and leaves the last two zero.
    s.containerKey.fill(0);
    std::memcpy(s.containerKey.data(), name, size_t(name[0]) + 1);
    s.containerDocument = nullptr;
    s.valueChanged = true;
    ActiveField().typed = true;
    error = StoreActiveField(0, 1, 0);
    UpdateActiveFieldDisplay();
    return error;
}

void PasteIntoContainer(bool bitmapFirst, DocumentRecord* w) {
    if (ReadOnlyField()) return;
    // Must come before ClipboardFlavours, whose set would otherwise describe an earlier scan.
    ScanClipboardFlavours();
    OwnedList list;
    if (GatherContainerFlavours(bitmapFirst, w, ClipboardFlavours(), list.get()) != 0) {
        ClipboardFailure(w);
        return;
    }
    // Nothing usable on the clipboard: the field and the earlier undo stay as they are, without a
    // message.
    if (list.get()->count == 0) return;
    ReportError(StoreFlavoursInContainer(w, list.get(), UndoByte(UndoKind::kPaste)));
}

void PasteAsIntoContainer(Handle iconPicture, OSType code, DocumentRecord* w) {
    if (ReadOnlyField()) return;
    OwnedList list;
    int16_t error = 0;
    const ContainerKind oleKinds[] = {kEmbedded, kEmbedSource, kOleFileName, kLinkSource};
    // The code decides which path gathers the value: an OLE kind, a movie path or a single plain
    // flavour. The icon picture matters to the OLE path alone.
    const auto ole = std::find_if(std::begin(oleKinds), std::end(oleKinds),
                                  [&](const ContainerKind& k) { return k.scrap() == code; });
    if (ole != std::end(oleKinds)) {
        (void)AddClipboardOleFlavours(w, *ole, list.get(), iconPicture,
                                      !StoresCompatibleGraphics(w));
    } else if (code == kMoviePath.scrap()) {
        // A movie path is stored together with the file references that can find the file and with
        // a picture, so one choice can add many items. The first failure skips the rest.
        error = AddFileReferenceFlavours(list.get(), w);
        if (error == 0) error = AddClipboardFlavour(list.get(), kMoviePath.scrap(), w);
        if (error == 0) error = AddClipboardFlavour(list.get(), kPict.scrap(), w);
    } else {
        error = AddClipboardFlavour(list.get(), code, w);
    }
    if (error != 0) {
        ClipboardFailure(w);
        return;
    }
    if (list.get()->count == 0) return;
    ReportError(StoreFlavoursInContainer(w, list.get(), UndoByte(UndoKind::kPaste)));
}

// ---- Layout and Preview -----------------------------------------------------------------------

namespace {

// The current layout's object list, or none.
Handle CurrentObjects(DocumentRecord* w, int16_t* count) {
    *count = 0;
    // The count is zeroed first, so without a window the caller gets a null list and a valid count
    // of 0.
    return w ? GetLayoutObjectList(w->currentLayout, count) : nullptr;
}

bool AnySelected(DocumentRecord* w) {
    int16_t count = 0;
    Handle list = CurrentObjects(w, &count);
    for (int16_t i = 0; list && i < count; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        // Bit 0x40 marks a selected object and 0x80 one that ClearLayoutSelection has taken away;
        // an object with both does not count.
        if ((e.state & 0x40) && !(e.state & 0x80)) return true;
    }
    return false;
}

// The object kind each Layout-mode tool draws; the pointer's stands for
// every kind.
constexpr uint8_t kToolKinds[] = {0, 10, 1, 4, 5, 6, 7, 12, 11};
constexpr uint8_t kPointerKind = 10;

}  // namespace

bool CopyLayoutSelection(DocumentRecord* w) {
    // The layout's own flavours and its picture of the selection are not
    // made yet: the selection is checked, nothing is put.
    if (AnySelected(w)) return true;
    ReportError(kClipboardFailed);
    return false;
}

void CutLayoutSelection(DocumentRecord* w) {
    (void)ZeroScrap();
    if (CopyLayoutSelection(w)) ClearLayoutSelection(w);
}

void ClearLayoutSelection(DocumentRecord* w) {
    int16_t count = 0;
    Handle list = CurrentObjects(w, &count);
    // With nothing selected it leaves before the snapshot, so the earlier undo is kept.
    if (!list || !AnySelected(w)) return;
    // Undo brings the objects back: they are kept for it, not deleted.
    if (SetUndoAction(w, UndoByte(UndoKind::kDelete), nullptr) != 0) {
        ReportError(kUndoSnapshotFailed);
        return;
    }
    for (int16_t i = 0; i < count; ++i) {
        LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        // The object loses its selection and gains the removed mark while its other bits stay:
        // 0x41 becomes 0x81.
        if ((e.state & 0x40) && !(e.state & 0x80)) e.state = uint8_t((e.state & ~0x40) | 0x80);
    }
    ShowSelectionInSizePalette(w, false);
}

// Bit n of the mask stands for object kind n, and a mask of 0 means every kind. So asking for the
// same kinds with nothing selected selects everything.
uint32_t SelectAllKindMask(uint8_t tool, bool sameKinds, uint32_t selectedKinds) {
    uint32_t mask = 0;
    if (sameKinds) {
        mask = selectedKinds;
    } else {
        // A tool number past the table's end is treated as the pointer. Tool 3 gives kind 4 and
        // the mask 0x10; tool 1 gives kind 10, the pointer's, and the mask 0.
        const uint8_t kind = tool < std::size(kToolKinds) ? kToolKinds[tool] : kPointerKind;
        mask = kind == kPointerKind ? 0 : 1u << kind;
    }
    // Kinds 3 and 4 are selected together: either bit brings in the other, so 0x10 becomes 0x18.
    if (mask & (1u << 3 | 1u << 4)) mask |= 1u << 3 | 1u << 4;
    return mask;
}

void SelectAllLayoutObjects(DocumentRecord* w, bool sameKinds) {
    int16_t count = 0;
    Handle list = CurrentObjects(w, &count);
    if (!list) return;
    // Has to run before the summary is read and before the loop changes which objects are
    // selected.
    CollectSelectionAttributes(w, -1);
    const uint32_t mask =
        SelectAllKindMask(w->currentTool, sameKinds, CurrentSelectionSummary().kinds);
    for (int16_t i = 0; i < count; ++i) {
        LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        // Removed objects stay in the list for undo and must not come back into the selection.
        if (e.state & 0x80) continue;
        // Bits are set and not cleared, so what was selected before stays selected. A kind of 32
        // or more has no bit in the mask, and shifting that far is undefined; such an object is
        // taken when the mask is 0.
        if (mask == 0 || (e.kind < 32 && (mask & (1u << e.kind)))) e.state |= 0x40;
    }
    ShowSelectionInSizePalette(w, false);
}

void PasteIntoLayout(bool, DocumentRecord*) {
    // The layout's paste of objects is not built yet.
}

void PasteAsIntoLayout(Handle, OSType, DocumentRecord*) {}

void CopyPreviewPage(DocumentRecord* w) {
    // Drawn first so that the current page picture is this window's page. If there is still no
    // picture, or it belongs to another document, the clipboard is left alone.
    DrawPreviewPage(w, w->currentPage, false);
    const PagePicture& page = CurrentPagePicture();
    if (!page.picture || page.owner != w) return;
    if (!PutPicMetaOnScrap(page.picture)) ClipboardFailure(w);
}

// ---- Paste As ---------------------------------------------------------------------------------

std::string ClipboardObjectUserType() {
    // The OLE library puts no object on the clipboard yet: no name to give.
    return {};
}

std::string PasteSourceNameFor(const FlavourSet& offered, std::string_view userType) {
    if (userType.empty()) return {};
    std::string name;
    // The prefix is for an object that can be linked but not embedded; one embeddable flavour
    // among those offered is enough to leave it out.
    const bool linkOnly = offered.Has(kFlavourLinkSource) && !offered.Has(kFlavourEmbedded) &&
                          !offered.Has(kFlavourEmbedSource) && !offered.Has(kFlavourFileName);
    if (linkOnly) {
        uint8_t linked[256] = {};
        GetIndexedString(linked, kPasteStrings, kLinkedPrefix);
        // The string starts with its length byte, so the text begins one byte in.
        name.assign(reinterpret_cast<const char*>(linked + 1), linked[0]);
    }
    std::string type(userType);
    // Converted in place, on a copy because the view's characters may not be changed. The prefix
    // is not converted.
    MapText(reinterpret_cast<unsigned char*>(type.data()), int32_t(type.size()), kMapWinToMac, 0);
    name += type;
    // The limit counts bytes and includes the prefix, so a linked object's type is cut sooner.
    if (name.size() > kMostSourceName) name.resize(kMostSourceName);
    return name;
}

std::vector<PasteAsEntry> SetupPasteAsList(DocumentRecord* w, const FlavourSet& offered) {
    g_pasteSource = PasteSourceNameFor(offered, ClipboardObjectUserType());
    std::vector<PasteAsEntry> entries;
    if (!w) return entries;
    static constexpr FlavourIndex kTextTargets[] = {kFlavourText, kFlavourWinText};
    static constexpr FlavourIndex kContainerTargets[] = {
        kFlavourPict,     kFlavourMetafile,   kFlavourBitmap, kFlavourWave, kFlavourMoviePath,
        kFlavourEmbedded, kFlavourLinkSource, kFlavourGif,    kFlavourJpeg};
    static constexpr FlavourIndex kLayoutTargets[] = {
        kFlavourText,   kFlavourWinText,  kFlavourPict,       kFlavourLayout, kFlavourMetafile,
        kFlavourBitmap, kFlavourEmbedded, kFlavourLinkSource, kFlavourGif,    kFlavourJpeg};
    // Stays empty when no branch below matches, and then nothing is listed.
    std::span<const FlavourIndex> target;
    const FieldEditState& s = EditState();
    // Tested from the narrowest target outwards: an open text editor takes text alone, even in a
    // window that is in Layout mode.
    if (s.editWindow == w && s.editor)
        target = kTextTargets;
    else if (s.editWindow == w && s.displayKind == kDisplayContainer)
        target = kContainerTargets;
    else if (w->windowMode == kModeLayout)
        target = kLayoutTargets;
    static constexpr FlavourIndex kOrder[] = {
        kFlavourLayout,     kFlavourEmbedded, kFlavourText,     kFlavourWinText, kFlavourWave,
        kFlavourMovie,      kFlavourPict,     kFlavourMetafile, kFlavourBitmap,  kFlavourMoviePath,
        kFlavourLinkSource, kFlavourGif,      kFlavourJpeg};
    constexpr size_t kMostEntries = 21;
    for (const FlavourIndex i : kOrder) {
        if (entries.size() == kMostEntries) break;
        // Listed when both offered and accepted by the target, in the order of kOrder. For an
        // active container with text, GIF and PICT on the clipboard the list is PICT, then GIF.
        if (!offered.Has(i) || std::find(target.begin(), target.end(), i) == target.end()) continue;
        // The second value marks the two OLE flavours.
        entries.push_back({FlavourScrapType(i), i == kFlavourEmbedded || i == kFlavourLinkSource});
    }
    return entries;
}

// Refers to the shared string, which the next SetupPasteAsList replaces; copy it to keep it.
const std::string& PasteSourceName() {
    return g_pasteSource;
}

// Hands back the chooser it replaces, so a caller can restore it later. Null brings back the one
// that cancels.
PasteAsChooser InstallPasteAsChooser(PasteAsChooser chooser) {
    return std::exchange(g_chooser, chooser);
}

int16_t RunPasteAsDialog(DocumentRecord* w, PasteAsChoice* choice) {
    ScanClipboardFlavours();
    const std::vector<PasteAsEntry> entries = SetupPasteAsList(w, ClipboardFlavours());
    // Read just before the chooser runs. If the count goes from 7 to 8 while it is open, its
    // answer is dropped, a cancel included, and the caller must not use what is in choice.
    const int16_t before = ScrapChangeCount();
    PasteAsChooser chooser = g_chooser ? g_chooser : CancelledChooser;
    const int16_t result = chooser(entries, false, choice);
    // The formats chosen from may be gone: nothing is pasted.
    if (result == kPasteAsClipboardChanged || ScrapChangeCount() != before)
        return kPasteAsClipboardChanged;
    return result;
}
