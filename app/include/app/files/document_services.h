// What opening and closing a file ask of the layers above the files layer:
// the document window, its stored options and state, the scripts the file
// names, the layouts and the plug-ins. The document window layer installs
// the answers (docwindow/docwindow_layer.h).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"
#include "app/support/installed_services.h"
#include "toolbox/file_spec.h"
#include "toolbox/types.h"

struct DocumentRecord;

// The document options of a file (its stored preferences and window
// settings): the window settings in memory order (docwindow/document_state.h),
// the option word (kTryDefaultPassword), the default password and the keys
// of the opening and closing scripts (length-prefixed; empty: none).
struct DocumentOptions {
    std::array<uint8_t, 256> windowSettings{};
    uint16_t flags = 0;
    std::array<uint8_t, 32> defaultPassword{};
    std::array<uint8_t, 8> openingScript{};
    std::array<uint8_t, 8> closingScript{};
};
constexpr uint16_t kTryDefaultPassword = 0x20;

class DocumentServices {
  public:
    virtual ~DocumentServices() = default;

    // ---- The window ------------------------------------------------------------------
    // The document's window, hidden until ShowDocumentWindow; false when it
    // cannot be made.
    virtual bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* document,
                                      uint8_t mode) = 0;
    virtual void DestroyDocumentWindow(DocumentRecord* document) = 0;
    // Shows the window as the open mode asks and makes the document current
    // (modes 0, 3, 4); false when its record state cannot be set up.
    virtual bool ShowDocumentWindow(DocumentRecord* document, uint8_t mode) = 0;
    // The window placed at the settings of the options.
    virtual void PlaceDocumentWindow(DocumentRecord* document, const DocumentOptions& options,
                                     uint8_t mode) = 0;
    // Leaves the field and the mode before a close; false when refused.
    virtual bool LeaveWindowMode(DocumentRecord* document) = 0;
    virtual void RestoreWindowMode(DocumentRecord* document) = 0;
    // The window's record state let go (before the file's records go).
    virtual void ReleaseWindowState(DocumentRecord* document) = 0;

    // ---- Stored state ------------------------------------------------------------------
    virtual void ReadDocumentOptions(DocumentRecord* document, DocumentOptions* options) = 0;
    // The 32-bit flags word of the stored window settings (the default
    // settings' when none are stored).
    virtual uint32_t StoredWindowFlags(slots::Slot slot) = 0;
    // The creation time kept in the file's document state.
    virtual uint32_t DocumentCreationTime(slots::Slot slot) = 0;
    // At close: the document state brought up to date; with clean, the
    // clean-close marker (the record count) and the window's placement.
    virtual void StoreClosingState(DocumentRecord* document, bool clean) = 0;

    // ---- Scripts, layouts, plug-ins ----------------------------------------------------
    virtual int16_t PerformScript(DocumentRecord* document, const uint8_t* scriptKey) = 0;
    virtual bool ScriptRunning() = 0;
    virtual bool ScriptPaused() = 0;
    virtual void HaltScript() = 0;
    // The script layer lets go of the file.
    virtual void ReleaseScripts(DocumentRecord* document) = 0;
    // The file's own Script menu loaded into the record.
    virtual void LoadScriptMenu(DocumentRecord*) {}
    // The layout reset, page set-up and layout set-up of an open; false
    // when the file must be brought up to date and cannot be (read-only).
    virtual bool SetUpLayouts(DocumentRecord* document) = 0;
    virtual void SendPluginEvent(int16_t event, DocumentRecord* document) = 0;
    // The plug-ins' idle call at the level.
    virtual void SendPluginIdle(int16_t) {}
    // The same with a key (length-prefixed): event 3, a layout another user
    // added, changed or deleted.
    virtual void SendPluginKeyEvent(int16_t event, DocumentRecord* document, const uint8_t*) {
        SendPluginEvent(event, document);
    }
    // A file of another format handed to the import layer: the document it
    // made, or none.
    virtual DocumentRecord* ImportForeignFile(FileSpec* spec) = 0;
    // The file's format code as the import layer detects it ("QXPR" for a
    // database file of this program); the least form knows only that one.
    virtual OSType DetectFileFormat(FileSpec* spec);
};

inline DocumentServices& DocumentLayer() {
    return InstalledServices<DocumentServices>::Get();
}
inline DocumentServices* InstallDocumentServices(DocumentServices* services) {
    return InstalledServices<DocumentServices>::Install(services);
}
