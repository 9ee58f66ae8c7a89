// What the files layer asks of the record layer: a document's set-up as it
// opens and its release as it closes, the record notices a host sends, and
// the serial values the host hands out (request 42). The records layer
// installs its answers at start-up (records/records_layer.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/slots/slots.h"
#include "app/support/installed_services.h"
#include "toolbox/file_spec.h"

struct DocumentRecord;

class RecordServices {
  public:
    virtual ~RecordServices() = default;

    // ---- A document's set-up and release ---------------------------------------------

    // At open, once the document is on the open list: the named-object
    // stores' levels made, the field catalogue repaired (not by a guest),
    // the relationship table loaded.
    virtual void SetUpDocument(DocumentRecord* document, bool guest) = 0;
    // At open, after the font table: the field state read, and the value
    // removals a previous run's Define Fields left behind carried out.
    virtual void SetUpDocumentFields(DocumentRecord* document) = 0;
    // At open, when the database file keeps no import order: the order
    // made from its fields.
    virtual void BuildFieldOrderList(DocumentRecord* document) = 0;
    // The stored file reference name of file rewritten to name spec (a
    // related file found elsewhere); nothing for an empty name.
    virtual void StoreFileReference(DocumentRecord* file, const uint8_t* referenceName,
                                    const FileSpec* spec) = 0;
    // After the access definitions or the current password changed: every
    // field's access byte computed again (at open, SetUpDocumentFields does
    // it).
    virtual void PrivilegesChanged(DocumentRecord*) {}
    // At close, before the document leaves the open list: its relationship
    // table let go.
    virtual void ReleaseDocument(DocumentRecord* document) = 0;
    // At close, after its font table: its field state let go.
    virtual void ReleaseDocumentFields(DocumentRecord* document) = 0;

    // ---- Sharing --------------------------------------------------------------------

    // A record notice (kNoticeRecordCreated to kNoticeDeleteEnded) for a
    // document whose window has set up its record state; recordKey a
    // one-component path (empty for kNoticeDeleteEnded).
    virtual void NoteSharedRecordChange(DocumentRecord* document, uint8_t code,
                                        const uint8_t* recordKey) = 0;
    // A named object the host reported changed (notice 12): its key (a
    // length-prefixed string) is dropped from the document's local copy.
    virtual void NoteNamedObjectChange(DocumentRecord* document, const uint8_t* key) = 0;
    // Request 42 carried out on the host (records/serial_numbers.h).
    virtual void HandleSerialRequest(std::span<uint8_t> buffer, slots::Slot slot,
                                     uint16_t* length) = 0;
    // The name's alternate form (the database extension taken off, or put
    // on): false when it has none.
    virtual bool ToggleDatabaseExtension(uint8_t*) { return false; }
};

// The installed services; Install gives back the ones it replaces.
inline RecordServices& RecordLayer() {
    return InstalledServices<RecordServices>::Get();
}
inline RecordServices* InstallRecordServices(RecordServices* services) {
    return InstalledServices<RecordServices>::Install(services);
}
