// The four modes of a document window (kModeBrowse, kModeFind,
// kModeLayout, kModePreview) and the switch between them; the Mode menu
// that stands in the bar for the active window.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/menus.h"

// Switches the window to mode: Browse chosen in Browse answers true at
// once; Find chosen in Find runs the whole switch again. False, with the
// mode kept, when the field being edited cannot be committed or the new
// mode cannot be entered. The window's update lock and the drawing
// deferral are back where they were on every path (also when a mode's
// entry throws).
bool SetWindowMode(DocumentRecord* document, uint8_t mode);
// The mode's halves: leaving commits the field being edited (false when
// refused) and saves the mode's state (the found set's requests, the
// layout being edited); entering restores it. Closing a file leaves the
// mode, and enters it again when the close fails.
bool EndWindowMode(DocumentRecord* document);
bool BeginWindowMode(DocumentRecord* document);

// The menu of the Mode menus that the record's mode shows (menu 4 for
// Browse, Find and Preview, 23 for Layout; menu 4 for no record).
MenuHandle ModeMenuOf(const DocumentRecord* document);
// Makes menu the Mode menu in the bar, enabled whole; null installs the
// start-up default.
void InstallModeMenu(MenuHandle menu);
// The record's Mode menu installed (nothing for a null or free record).
void InstallDocumentModeMenu(DocumentRecord* document);

// Raises the record's update lock for a scope; the lowering runs on every
// path out of it.
class UpdateLockScope {
  public:
    explicit UpdateLockScope(DocumentRecord* document);
    ~UpdateLockScope();
    UpdateLockScope(const UpdateLockScope&) = delete;
    UpdateLockScope& operator=(const UpdateLockScope&) = delete;

  private:
    DocumentRecord* document_;
};
