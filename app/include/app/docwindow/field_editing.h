// What the menu rules read of the document window: the field being edited
// as one record (its kind, place, flags and definition), the data kinds on
// the clipboard with the description the Paste item shows, the page the
// preview keeps, whether records may be changed, and the OLE object of the
// selected layout object.
//
// Least forms where the window code does not keep the fact yet: list-style
// and pop-up fields are edited as text (kind 1), no container holds data
// for the menus, and no layout object carries an OLE object.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/docwindow/flavour_set.h"
#include "engine/field_defs.h"
#include "toolbox/text_editor.h"
#include "toolbox/types.h"

struct DocumentRecord;
struct RelationInstance;
struct QxOleObject;

// Edit kinds.
enum : uint8_t {
    kEditKindNone = 0,
    kEditKindText = 1,
    kEditKindContainer = 2,
    kEditKindList = 3,
    kEditKindPopup = 4,
    kEditKindLayoutOle = 5,
    kEditKindPortalRow = 6,
};
// Editing places: a field of a record or request, text in Layout mode.
enum : uint8_t { kEditPlaceRecord = 1, kEditPlaceLayoutText = 2 };
// Field flags the menus read.
enum : uint16_t {
    kEditFieldReadOnly = 0x0001,
    kEditFieldNoFormat1 = 0x0010,
    kEditFieldNoFormat2 = 0x0020,
    kEditFieldHoldsOle = 0x0200,
    kEditFieldOleInPlace = 0x1000,
};
// Portal option: related records may be deleted through the portal.
constexpr uint16_t kPortalAllowsDeletion = 0x04;

struct FieldEditingState {
    DocumentRecord* window = nullptr;  // none: nothing is edited
    uint8_t kind = kEditKindNone;
    uint8_t place = 0;
    uint16_t flags = 0;
    FieldDefSummary summary{};
    DocumentRecord* fieldDocument = nullptr;  // the file the field belongs to
    RelationInstance* instance = nullptr;     // none for a field of the window's own file
    int32_t portalRow = 0;                    // 1-based; 0 none
    uint16_t portalOptions = 0;
    bool changed = false;
    QTEHandle editor = nullptr;
    bool containerHasData = false;
    QxOleObject* object = nullptr;
};

// The state of the one field being edited, from the active field.
FieldEditingState CurrentFieldEditing();
// Tests and benchmarks: a stand-in state answered instead (none: the
// active field's again).
void SetFieldEditingForTest(const FieldEditingState* state);

// Bits of the clipboard's data kinds: bit i for flavour index i.
enum : uint32_t {
    kClipText = 1u << kFlavourText,
    kClipStyledText = 1u << kFlavourWinText,
    kClipPicture = 1u << kFlavourPict,
    kClipSound = 1u << kFlavourSound,
    kClipMovie = 1u << kFlavourMovie,
    kClipMetafile = 1u << kFlavourMetafile,
    kClipBitmap = 1u << kFlavourBitmap,
    kClipWave = 1u << kFlavourWave,
    kClipPath = 1u << kFlavourMoviePath,
    kClipEmbedObject = 1u << kFlavourEmbedded,
    kClipEmbedSource = 1u << kFlavourEmbedSource,
    kClipFileName = 1u << kFlavourFileName,
    kClipLinkSource = 1u << kFlavourLinkSource,
    kClipGif = 1u << kFlavourGif,
    kClipJpeg = 1u << kFlavourJpeg,
};
constexpr uint32_t kClipTextKinds = kClipText | kClipStyledText;
constexpr uint32_t kClipContainerKinds =
    kClipPicture | kClipSound | kClipMetafile | kClipBitmap | kClipWave | kClipPath |
    kClipEmbedObject | kClipEmbedSource | kClipFileName | kClipLinkSource | kClipGif | kClipJpeg;
// The kinds found at the last refresh.
uint32_t ClipboardKinds();
// Rebuilds the set from the clipboard's flavours (ScanClipboardFlavours:
// bit i is flavour index i).
void RefreshClipboardKinds();
// Tests and benchmarks: the set as given, also by every refresh (none: the
// clipboard's again).
void SetClipboardKindsForTest(const uint32_t* kinds);
// Puts the description of the clipboard's contents (at most 255
// characters, Macintosh set) where ClipboardDescription finds it: the
// paste source name (clipboard_targets.h: the OLE object waiting there,
// "Linked " before a link), empty when it holds none.
void DescribeClipboard(DocumentRecord* window);
const uint8_t* ClipboardDescription();

// The window whose page the preview keeps (none: no page kept).
DocumentRecord* PreviewPageCache();
void SetPreviewPageCache(DocumentRecord* window);

// Whether records may be changed: through the instance by its own
// editable flag, else for the window's file when it is not read-only.
bool CanModifyRecords(const DocumentRecord* window, const RelationInstance* instance);

// The OLE object of the single selected layout object (none: none is).
QxOleObject* SelectedLayoutOleObject(DocumentRecord* window);
bool IsLinkedOleObject(const QxOleObject* object);
