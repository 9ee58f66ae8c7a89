// The clipboard commands by target other than the field's text: the active
// container field (its value put on the clipboard, cut, and pasted from
// the clipboard's flavours in a fixed order of preference), the layout's
// selection, the page shown in Preview, and the Paste As dialog's list.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/docwindow/container_kinds.h"
#include "app/docwindow/flavour_set.h"

struct DocumentRecord;

// ---- Containers -------------------------------------------------------------------------
// The file holding the active container's value: the file it was taken
// from, else the field's own file (a related one, or window's).
DocumentRecord* ActiveContainerOwner(DocumentRecord* window);
// The stored value (object kind, name of owner's file) put on the
// clipboard: a value holding "PICT" and "META" offers the metafile alone;
// "JPEG" or "GIFf" without "PICT" offers a converted "PICT" too; an OLE
// object goes to the OLE clipboard. True when nothing failed (a value that
// cannot be read puts nothing and succeeds); on failure 2 is reported and
// the active window has nothing to undo.
bool PutContainerOnScrap(const uint8_t* name, uint8_t objectKind, DocumentRecord* owner);
// Copy and Cut of the active container's value. Cut of an empty container
// cuts nothing: the clipboard keeps what it held and nothing is undoable.
void CopyActiveContainer(DocumentRecord* window);
void CutActiveContainer(DocumentRecord* window);

// The clipboard's flavours gathered for a container: an OLE object, else
// a file reference or a movie, a movie path, a sound, and the first
// picture of PTFR, GIFf (PICT beside it with compatible graphics), JPEG
// (likewise), PICT (EPS beside it), BIT when bitmapFirst, META (EPS
// beside it), BIT. 0, or 2 when an offered flavour could not be read or
// the list would pass kMaxFlavors (the list is then emptied).
int16_t GatherContainerFlavours(bool bitmapFirst, DocumentRecord* window, const FlavourSet& offered,
                                FlavorList* list);
// Paste and Paste As into the active container: a list that gathered
// something becomes its value (undo kind Paste); nothing gathered changes
// nothing.
void PasteIntoContainer(bool bitmapFirst, DocumentRecord* window);
void PasteAsIntoContainer(Handle iconPicture, OSType code, DocumentRecord* window);
// One flavour of the clipboard added to list: META, BIT and WAVE through
// their builders, DIB and TIFF never, any other code as its bytes. 0 when
// added or not offered (-102), else 2 (reported, nothing to undo).
int16_t AddClipboardFlavour(FlavorList* list, OSType scrapCode, DocumentRecord* window);
// The clipboard's file-reference flavours, in their order.
int16_t AddFileReferenceFlavours(FlavorList* list, DocumentRecord* window);
// The list stored as the active container's value with the undo kind; 0 or
// the store's code.
int16_t StoreFlavoursInContainer(DocumentRecord* window, FlavorList* list, uint8_t undoKind);

// ---- Layout and Preview -------------------------------------------------------------------
// The selected objects of the current layout: Copy reports 2 when nothing
// is selected; Cut copies then deletes them; Clear deletes them.
bool CopyLayoutSelection(DocumentRecord* window);
void CutLayoutSelection(DocumentRecord* window);
void ClearLayoutSelection(DocumentRecord* window);
// Select All's object-kind mask: 0 (every kind) for the pointer tool, else
// the kind the tool draws; with sameKinds the kinds selected now. Kinds 3
// and 4 go together.
uint32_t SelectAllKindMask(uint8_t tool, bool sameKinds, uint32_t selectedKinds);
void SelectAllLayoutObjects(DocumentRecord* window, bool sameKinds);
// Layout paste: objects of the program's own format, pictures and text
// become objects (least form: the layout's paste is not built yet).
void PasteIntoLayout(bool bitmapFirst, DocumentRecord* window);
void PasteAsIntoLayout(Handle iconPicture, OSType code, DocumentRecord* window);
// The page shown in Preview as a metafile picture (nothing when no page
// picture is kept for the window).
void CopyPreviewPage(DocumentRecord* window);

// ---- Paste As -----------------------------------------------------------------------------
// The entries the dialog offers for the window's target, in the fixed
// order, at most 21; and the name of the OLE object on the clipboard
// ("Linked " before it for a link alone), at most 255 characters.
struct PasteAsEntry {
    OSType code = 0;  // scrap order
    bool icon = false;
};
std::vector<PasteAsEntry> SetupPasteAsList(DocumentRecord* window, const FlavourSet& offered);
const std::string& PasteSourceName();
// The paste source name of an OLE object of that user type (Windows ANSI)
// on a clipboard offering those flavours: "Linked " (string list 57, 3)
// first when a link is offered without an embedded object, an embed
// source or a file name; then the type in the program's character set;
// at most 255 characters. None for no type.
inline constexpr int16_t kPasteStrings = 57, kLinkedPrefix = 3;
inline constexpr size_t kMostSourceName = 255;
std::string PasteSourceNameFor(const FlavourSet& offered, std::string_view userType);
// The user type name of the object on the OLE clipboard; none while the
// OLE library puts no objects there.
std::string ClipboardObjectUserType();
// The dialog's answer.
constexpr int16_t kPasteAsChosen = 1, kPasteAsClipboardChanged = 119;
struct PasteAsChoice {
    OSType code = 0;  // scrap order
    Handle iconPicture = nullptr;
};
// The dialog: the installed chooser over the window's entries; 119 when
// the clipboard changed while it was open.
using PasteAsChooser = int16_t (*)(const std::vector<PasteAsEntry>& entries, bool linkOnly,
                                   PasteAsChoice* choice);
PasteAsChooser InstallPasteAsChooser(PasteAsChooser chooser);
int16_t RunPasteAsDialog(DocumentRecord* window, PasteAsChoice* choice);
