// The command entries a layout button's step runs through.
#include "app/commands/button_step_commands.h"

#include <algorithm>

#include "app/commands/browse_menu_commands.h"
#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_commits.h"
#include "app/layout/layouts_menu.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/scripts/button_steps.h"
#include "app/support/errors.h"

namespace {

// Holds no data of its own, so one shared instance serves every document; the record's current
// instance is read at each call and not kept between steps.
class ButtonCommands final : public ButtonStepServices {
  public:
    void RunMenuCommand(DocumentRecord* w, int16_t menu, int16_t item) override {
        DoMenuCommand(w, menu, item, false);
    }
    void GoToRecord(DocumentRecord* w, uint8_t choice, int32_t number) override {
        // Next and Previous go through the navigation menu's command and return here, before the
        // current instance is looked at, so they carry no record number.
        if (choice == kRecordChoiceNext || choice == kRecordChoicePrevious) {
            const int16_t item =
                choice == kRecordChoiceNext ? kNavigateNextItem : kNavigatePreviousItem;
            DoMenuCommand(w, kNavigationMenu, item, false);
            return;
        }
        RelationInstance* set = w->currentInstance;
        if (!set) return;
        // The number given counts only for kRecordChoiceNumber: First replaces it with 1 and Last
        // with the related count, and an unknown choice leaves without moving.
        int32_t n = number;
        if (choice == kRecordChoiceFirst) n = 1;
        if (choice == kRecordChoiceLast) n = CountRelatedRecords(set);
        if (choice != kRecordChoiceFirst && choice != kRecordChoiceLast &&
            choice != kRecordChoiceNumber)
            return;
        uint8_t keep = 0;
        // The lower bound turns 0, a negative number or the last record of an empty set into
        // record 1. The leading :: is needed because this method hides the free function.
        ReportError(::GoToRecord(w, std::max<int32_t>(n, 1), nullptr, &keep, 1));
    }
    void GoToLayout(DocumentRecord* w, const uint8_t* layout) override {
        // Byte 0 is the name's length; an empty name keeps the current layout.
        if (layout[0] != 0) SetCurrentLayoutByName(w, layout);
    }
    void GoToField(DocumentRecord* w, const uint8_t* field) override {
        if (w->currentInstance) ReportError(GoToFieldByName(w->currentInstance, 1, field));
    }
    void PerformFind(DocumentRecord* w) override { PerformFindFromWindow(w); }
    void ExitRecord(DocumentRecord*) override { (void)ExitCurrentField(1); }
    bool FieldBeingEdited(DocumentRecord* w) override { return DocumentHoldsActiveField(w); }
};
ButtonCommands g_buttonCommands;

}  // namespace

void InstallButtonStepCommands() {
    InstallButtonStepServices(&g_buttonCommands);
}
