// Import Picture into a window: the value or reference built from what the
// file gave, the file dialog, the command, and a missing referenced file
// chosen again.
#include <cstring>

#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/picture_import.h"
#include "app/docwindow/undo_actions.h"
#include "app/files/document_record.h"
#include "app/files/documents.h"
#include "app/layout/layout_editing.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/scripts/script_state.h"
#include "app/support/call_log.h"
#include "app/support/cursors.h"
#include "app/support/error_state.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/memory_calls.h"
#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"
#include "toolbox/std_file.h"
#include "win/combo_boxes.h"
#include "win/controls.h"
#include "win/windows.h"

namespace {

// Brings a picture file into a document window, as the picture itself or as a reference to its
// file. ImportPictureCommand gets the file from the script step or the dialog and leaves it in
// LastPictureFileSpec; ImportPictureIntoWindow then reads it, builds a flavour list and stores
// that. The kind of file and the reference choice travel in the shared picture filter state, so
// they must be set before the import. The steps in between answer 0 for success, and ForReporter
// turns their codes into those the reporter takes.
constexpr int16_t kArrowCursor = 1, kBusyCursor = 4;
constexpr int16_t kAlreadyReported = -1;
constexpr int16_t kMissingFile = 100;
// A frame in points from a metafile's extents in hundredths of millimetres.
constexpr int kPointsNumerator = 18, kPointsDenominator = 635;
constexpr uint8_t kUnknownObjectList = 32, kUnknownObjectEntry = 5;

// The reader's codes as the reporter shows them.
struct ReporterCode {
    int16_t reader, reported;
};
// A cancelled filter and an error already reported both become 1, the code ChoosePictureFile
// answers for a cancelled dialog.
constexpr ReporterCode kReporterCodes[] = {
    {0, 0},
    {kAlreadyReported, 1},
    {kPictureInvalid, 708},
    {kFilterNotLoaded, 707},
    {kPictureEpsNoPostScript, 706},
    {kFilterCancelled, 1},
    {712, 712},
};
int16_t ForReporter(int16_t e) {
    for (const ReporterCode& c : kReporterCodes)
        if (c.reader == e) return c.reported;
    // A code missing from the table is reported as 2004.
    return 2004;
}

// On success the caller's handle is set to null, so a later Dispose of the file data cannot free
// what the list holds. On failure the handle is still the caller's to dispose.
bool AddHandle(FlavorList* list, const ContainerKind& kind, Handle* h) {
    if (!*h || !AddScrapFlavor(list, kind.list(), reinterpret_cast<uint64_t>(*h), kFlavorHandle))
        return false;
    *h = nullptr;  // the list's now
    return true;
}

Rect FrameOf(Handle h) {
    const auto frame = PictFrame(std::span(reinterpret_cast<const uint8_t*>(*h), GetHandleSize(h)));
    // A picture whose frame cannot be read gets an empty frame, not an error.
    return frame ? *frame : Rect{};
}

// The reference and the file-reference items of the file.
int16_t AddReference(DocumentRecord* w, const FileSpec* spec, PictureFileData& d,
                     FlavorList* list) {
    PictureReference r;
    if (d.metafile.metafile) {
        // An inch is 2540 hundredths of a millimetre, and 2540 * 18 / 635 = 72 points.
        r.frame.bottom = int16_t(MulDiv(d.metafile.yExt, kPointsNumerator, kPointsDenominator));
        r.frame.right = int16_t(MulDiv(d.metafile.xExt, kPointsNumerator, kPointsDenominator));
        r.source = kRefFromFilter;
    } else if (d.pict) {
        r.frame = FrameOf(d.pict);
        r.source = kRefFromPict;
    } else if (d.jpeg) {
        JPEGRect(d.jpeg, &r.frame);
    } else if (d.gif) {
        GIFRect(d.gif, &r.frame);
    }
    // These bits are added to the source set above: an EPS file that came with a metafile carries
    // both kRefFromFilter and kRefEps.
    if (d.eps) r.source |= kRefEps;
    if (d.gif) r.source |= kRefGif;
    if (d.jpeg) r.source |= kRefJpeg;
    // The file items are gathered in a list of their own and then moved over one by one.
    FlavorList refs{};
    ClearFlavorList(&refs);
    if (!BuildReferenceFlavors(w, spec, &refs)) return kAlreadyReported;
    for (uint16_t i = 0; i < refs.count; ++i) {
        if (!AddScrapFlavor(list, refs.items[i].type, refs.items[i].data, refs.kinds[i])) {
            DisposeFlavorList(&refs);
            return -108;
        }
        // The item belongs to the target list now. Zeroing it here keeps the disposal after a
        // later failure from freeing it a second time.
        refs.items[i].data = 0;
    }
    RemoveNamedFileEntry(w, FileSpecName(spec), true);
    Handle ptfr = NewHandle(kPictureReferenceBytes);
    if (!ptfr) return -108;
    WritePictureReference(r, reinterpret_cast<uint8_t*>(*ptfr));
    if (AddHandle(list, kinds::kPictureRef, &ptfr)) return 0;
    DisposeHandle(ptfr);
    return -108;
}

// The picture itself: JPEG or GIF bytes, else the metafile; the PICT
// beside them; the PostScript text.
int16_t AddPicture(DocumentRecord* w, PictureFileData& d, FlavorList* list) {
    const bool compatible = StoresCompatibleGraphics(w);
    const bool compressed = d.jpeg || d.gif;
    // JPEG goes before GIF, and just one of them is added.
    if (d.jpeg ? !AddHandle(list, kinds::kJpeg, &d.jpeg)
               : d.gif && !AddHandle(list, kinds::kGif, &d.gif))
        return -108;
    if (!compressed && d.metafile.metafile) {
        const METAFILEPICT picture{LONG(d.metafile.mapMode), LONG(d.metafile.xExt),
                                   LONG(d.metafile.yExt), d.metafile.metafile};
        if (const OSErr e = AddMetafileFlavours(&picture, list, !compatible)) return e;
    }
    // The PICT is left out just for a compressed picture in a document that does not store
    // compatible graphics. A JPEG thus goes in alone there, and with a PICT beside it otherwise.
    if (d.pict && !(compressed && !compatible) && !AddHandle(list, kinds::kPict, &d.pict))
        return -108;
    if (d.eps && !AddHandle(list, kinds::kEps, &d.eps)) return -108;
    return 0;
}

int16_t StoreInWindow(DocumentRecord* w, FlavorList* list) {
    if (w->drawing.mode == kModeLayout) {
        // The layout takes new objects only once its paste of objects is
        // built; the edit lock is still taken so that no one else edits.
        return LockLayoutForEditing(w) ? 0 : kAlreadyReported;
    }
    // Any mode besides layout and browse, or a field that is no container, answers 0 with nothing
    // stored.
    if (w->drawing.mode != kModeBrowse || EditState().displayKind != kDisplayContainer) return 0;
    return StoreFlavoursInContainer(w, list, UndoByte(UndoKind::kImport));
}

// The file dialog's hook: the type chosen and the reference check box.
bool* g_reference = nullptr;
uintptr_t PictureDialogHook(void* window, uint32_t message, uintptr_t wParam) {
    if (message != WM_COMMAND) return 0;
    HWND dialog = static_cast<HWND>(window);
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // The control may sit in the window passed to the hook or in that window's parent, so both are
    // searched.
    const auto control = [&](int item) {
        HWND c = GetDlgItem(dialog, item);
        return c ? c : GetDlgItem(GetParent(dialog), item);
    };
    PictureFilterState& s = PictureFilters();
    if (id == kPictureTypeListId && code == CBN_SELCHANGE) {
        // With nothing selected the answer is -1, which becomes a huge size_t and fails the range
        // check. The index fits the entries because the dialog's types are built from them in the
        // same order.
        const auto index = size_t(SendMessageA(control(id), CB_GETCURSEL, 0, 0));
        if (index < s.entries.size()) s.currentDescription = s.entries[index].description;
    } else if (id == kPictureReferenceBoxId && code == BN_CLICKED && g_reference) {
        *g_reference = SendMessageA(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    return 0;
}

}  // namespace

// One spec shared by the whole program: choosing a file writes it and the import reads it.
FileSpec& LastPictureFileSpec() {
    static FileSpec spec{};
    return spec;
}

int16_t ReadPictureValue(DocumentRecord* w, const FileSpec* spec, bool reference,
                         FlavorList* list) {
    PictureFileData d;
    int16_t e = ReadPictureFile(spec, &d);
    if (e == 0) e = reference ? AddReference(w, spec, d, list) : AddPicture(w, d, list);
    // Runs after success and failure alike. Handles given to the list are null by now, so this
    // releases just what was left over.
    d.Dispose();
    return e;
}

int16_t ImportPictureIntoWindow(DocumentRecord* w) {
    const FileSpec spec = LastPictureFileSpec();
    FlavorList list{};
    ClearFlavorList(&list);
    int16_t e = ReadPictureValue(w, &spec, PictureFilters().storeReference, &list);
    if (e == 0) e = StoreInWindow(w, &list);
    DisposeFlavorList(&list);
    return ForReporter(e);
}

// Answers 0 with the file in LastPictureFileSpec, 1 if the user cancels, or the code from loading
// the filters. The filters are loaded at the first use and kept.
int16_t ChoosePictureFile(DocumentRecord*, bool* reference) {
    PictureFilterState& s = PictureFilters();
    if (!s.loaded) {
        if (const int16_t e = LoadPictureFilters(true)) return e;
    }
    PushCursor(kArrowCursor);
    *reference = false;
    // The hook has no other way to reach the caller's flag, so the pointer is set just while the
    // dialog is open.
    g_reference = reference;
    StandardFileReply reply;
    StdGetFileOfTypes(s.dialogTypes.c_str(), 1, PictureDialogHook, &reply, kStdFilePictureTemplate);
    g_reference = nullptr;
    PopCursor();
    if (!reply.good) {
        s.currentDescription = kAllAvailableFilters;
        return 1;
    }
    LastPictureFileSpec() = reply.spec;
    return 0;
}

int16_t ImportPictureCommand(DocumentRecord* w) {
    LogCall("ImportPictureCommand");
    PushCursor(kArrowCursor);
    PictureFilterState& s = PictureFilters();
    const uint32_t options = CurrentStepOptions();
    // The step's choice holds only with the step's own file. If the dialog is needed,
    // ChoosePictureFile clears the flag and the check box decides.
    bool reference = (options & kStepStoreReference) != 0;
    int16_t e = 0;
    FileSpec stepFile{};
    if ((options & kStepUseStoredFile) && StepFileSpec(&stepFile))
        LastPictureFileSpec() = stepFile;
    else
        e = ChoosePictureFile(w, &reference);
    if (e == 0) {
        s.storeReference = reference;
        // RunGraphicFilter reads this flag to decide whether the filter may show its options. It
        // is cleared afterwards so that other reads, such as the trial read in
        // RelocateReferencedPicture, show none.
        s.showFilterOptions = true;
        PushCursor(kBusyCursor);
        e = ImportPictureIntoWindow(w);
        PopCursor();
        s.showFilterOptions = false;
    }
    // The next dialog offers every kind again.
    s.currentDescription = kAllAvailableFilters;
    PopCursor();
    return e;
}

// True means that a new picture was chosen and imported. False covers the rest: no reference in
// the value, a file that is still good, a field that may not be changed, or a failed or cancelled
// import.
bool RelocateReferencedPicture(DocumentRecord* w, const uint8_t* name) {
    FlavorList value{};
    ClearFlavorList(&value);
    DocumentRecord* owner = ActiveContainerOwner(w);
    if (!ReadContainerValue(owner, objects::kContainer, name, &value)) return false;
    const bool referenced = FindFlavor(value, kinds::kPictureRef.list()) != 0;
    DisposeFlavorList(&value);
    if (!referenced) return false;
    FileSpec file{};
    uint8_t fileName[256] = {};
    // Finding the file is not enough: it is also read as a picture, and one that cannot be read is
    // treated like a missing one.
    if (ResolveFileReference(owner, objects::kContainer, name, &file, false, false, false)) {
        PictureFileData d;
        const int16_t e = ReadPictureFile(&file, &d);
        d.Dispose();
        if (e == 0) return false;  // it is there: nothing to do
    }
    // The message's parameter has to be set before the error is reported. If the reference's name
    // cannot be read, a text from a string list stands in.
    if (ReadReferenceName(owner, objects::kContainer, name, fileName))
        ParamText(fileName, nullptr, nullptr, nullptr);
    else
        ParamTextFromList(kUnknownObjectList, kUnknownObjectEntry);
    ReportError(kMissingFile);
    // While errors are captured the missing file is still reported, but no dialog is opened.
    if (ErrorCaptureOn()) return false;
    if (EditState().flags & kEditReadOnly) return false;
    const int16_t e = ImportPictureCommand(w);
    ReportError(e);
    return e == 0;
}
