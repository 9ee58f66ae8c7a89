// The record layer's answers to the files layer.
#include "app/records/records_layer.h"

#include "app/files/documents.h"
#include "app/files/record_services.h"
#include "app/records/access.h"
#include "app/records/field_catalog.h"
#include "app/records/field_definition_edits.h"
#include "app/records/field_names.h"
#include "app/records/file_references.h"
#include "app/records/list_data.h"
#include "app/records/named_objects.h"
#include "app/records/record_notices.h"
#include "app/records/relationships.h"
#include "app/records/serial_numbers.h"

namespace {

class RecordLayerServices final : public RecordServices {
  public:
    void SetUpDocument(DocumentRecord* d, bool guest) override {
        // A read-only file without the store's levels still opens: its
        // reads find nothing.
        InitDocumentTables(d);
        // The host repairs the catalogue of a file it holds when it opens it.
        if (!guest && HasFieldsLevel(d)) RepairFieldCatalog(d);
        InitRelationshipTable(d);
    }
    void SetUpDocumentFields(DocumentRecord* d) override {
        RefreshDocumentFieldState(d);
        // Each field's access under the password the file was opened with;
        // the answer's codes are the password code's to report.
        static_cast<void>(UpdateFieldAccessFlags(d));
        // Value removals a previous run's Define Fields left behind.
        ApplyPendingValueRemovals(d);
    }
    void PrivilegesChanged(DocumentRecord* d) override {
        static_cast<void>(UpdateFieldAccessFlags(d));
    }
    void BuildFieldOrderList(DocumentRecord* d) override { ::BuildFieldOrderList(d); }
    void StoreFileReference(DocumentRecord* d, const uint8_t* name, const FileSpec* spec) override {
        ReplaceFileReference(d, spec, name);
    }
    bool ToggleDatabaseExtension(uint8_t* name) override { return ToggleExtension(name); }
    void ReleaseDocument(DocumentRecord* d) override { DisposeRelationshipInfo(d); }
    void ReleaseDocumentFields(DocumentRecord* d) override { ReleaseDocumentFieldState(d); }

    void NoteSharedRecordChange(DocumentRecord* d, uint8_t code, const uint8_t* key) override {
        ::NoteSharedRecordChange(d, code, key);
    }
    void NoteNamedObjectChange(DocumentRecord* d, const uint8_t* key) override {
        QueueCachedKeyDeletion(d, key);
    }
    void HandleSerialRequest(std::span<uint8_t> buffer, slots::Slot slot,
                             uint16_t* length) override {
        ::HandleSerialRequest(buffer, slot, length);
    }
};

RecordLayerServices g_recordLayer;

}  // namespace

void InstallRecordsLayer() {
    InstallRecordServices(&g_recordLayer);
    InstallListDataLinks();
}
