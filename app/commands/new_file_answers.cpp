// The commands layer's answers to new files and copies: the window's
// stored state, the page set-up, the first layout's parts, Define Fields,
// the first record, a clone's document state and the named objects'
// indexes.
#include "app/commands/new_file_answers.h"

#include "app/commands/define_fields_dialog.h"
#include "app/commands/record_commands.h"
#include "app/docwindow/document_state.h"
#include "app/files/layout_records.h"
#include "app/files/new_file_services.h"
#include "app/layout/bitmap_masks.h"
#include "app/layout/layout_editing.h"
#include "app/layout/page_setup_records.h"
#include "app/records/named_objects.h"
#include "app/records/record_creation.h"
#include "app/slots/long_value_slots.h"
#include "toolbox/datetime.h"
#include "win/user.h"

namespace {

// The flags bit a copy never carries over (set only while a file is
// being worked on by a command that holds it).
constexpr uint32_t kTransientFlag = 0x10000000;
constexpr uint32_t kSingleUserFlag = 1;

class NewFileAnswers final : public NewFileServices {
  public:
    void StoreDefaultWindowState(slots::Slot file) override {
        WindowStateRecord state;
        InitWindowState(&state);
        StoreWindowState(file, state);
    }
    void StoreDefaultPageSetup(slots::Slot file) override { ::StoreDefaultPageSetup(file); }
    void LayOutFirstLayout(DocumentRecord* d) override {
        if (d->currentLayout < 0 || !LockLayoutForEditing(d)) return;
        RefreshLayoutObjects(d, kStandardLayout, kNoLayoutKey);
        SaveCurrentLayout(d, 0);
    }
    void StoreRecordCount(slots::Slot file, int32_t count) override {
        ::StoreRecordCount(file, count);
    }
    void DefineFields(DocumentRecord* d) override {
        if (d->window) UpdateWindow(d->window);
        DefineFieldsCommand(d);
    }
    void AddFirstRecord(DocumentRecord* d) override {
        if (d->currentInstance) {
            NewRecordCommand(d, 0, 0);
            return;
        }
        // A hidden window has no current record set: the record goes
        // straight into the file's main set.
        RelationInstance* set = d->mainInstance;
        if (set) (void)CreateRecord(&set, 0, 1);
    }
    void StoreCopyWindowState(DocumentRecord* source, slots::Slot copy, bool exclusive,
                              bool clone) override {
        WindowStateRecord state;
        CaptureWindowState(source, &state);
        state.flags &= ~kTransientFlag;
        if (clone)
            state.sortState = 0;
        else if (exclusive)
            state.flags |= kSingleUserFlag;
        else
            state.flags &= ~kSingleUserFlag;
        StoreWindowState(copy, state);
    }
    void MarkClonedState(slots::Slot clone) override {
        DocumentState state;
        (void)ReadDocumentState(clone, &state);
        auto& n = state.numbers;
        for (size_t i = 0; i < kStateCopies; ++i) n[i] = 0;
        ++n[kStateCopies];
        uint32_t now = 0;
        GetDateTime(&now);
        n[kStateCopiedAt] = int32_t(now);
        WriteDocumentState(clone, state);
    }
    void CopyNameIndexes(slots::Slot source, slots::Slot clone) override {
        for (const uint8_t kind : {objects::kLayoutPicture, objects::kFileReference,
                                   objects::kRelationship, objects::kValueList})
            (void)SlotMakeCopy(source, clone, GetNameIndexPrefix(kind).data());
    }
    void DrawBitmapMasked(HBITMAP bitmap, const Rect* rect, uint32_t transparent) override {
        ::DrawBitmapMasked(bitmap, rect, 0, transparent);
    }
};
NewFileAnswers g_newFiles;

}  // namespace

void InstallNewFileAnswers() {
    InstallNewFileServices(&g_newFiles);
}
