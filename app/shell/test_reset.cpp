// The test reset of every layer's state.
#include "app/shell/test_reset.h"

#include "app/calc/calc_layer.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/document_window_calls.h"
#include "app/docwindow/layout_furniture.h"
#include "app/docwindow/layout_tool_panel.h"
#include "app/docwindow/popup_list_measure.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/script_menu.h"
#include "app/docwindow/tab_order_set.h"
#include "app/exchange/plugin_events.h"
#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/network_client.h"
#include "app/files/open_notices.h"
#include "app/files/recent_files.h"
#include "app/layout/deferred_updates.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_menu_calls.h"
#include "app/layout/selection_summary.h"
#include "app/layout/text_attributes.h"
#include "app/records/calc_services.h"
#include "app/records/field_records.h"
#include "app/records/record_notices.h"
#include "app/records/relation_table.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/layer_services.h"
#include "app/shell/menu_state.h"
#include "app/slots/host_call.h"
#include "app/slots/slots.h"
#include "app/support/app_busy.h"
#include "app/support/app_preferences.h"
#include "app/support/colours.h"
#include "app/support/context_menus.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/list_control.h"
#include "app/support/pending_ole_object.h"
#include "app/support/port_stack.h"
#include "app/support/progress.h"
#include "app/support/scrap_calls.h"
#include "app/support/sound_calls.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "app/support/window_events.h"

// Puts shared state back to its starting values so that a test does not see what an earlier one
// left. New global state in any layer needs a line here, or the results begin to depend on the
// order of the tests.
void ResetRecordsLayerForTest() {
    SlotState().Reset();
    FilesState().Reset();
    SupportState().Reset();
    ResetFieldsLevelForTest();
    ResetRelationTablesForTest();
    // The recorded logs are emptied too, here and further down, because tests compare whole lists
    // of events and an entry left over would fail them.
    ClearRedrawLog();
    ClearPluginEventLog();
    ResetSharedRecordSyncForTest();
    // Null goes in first and InstallLayerServices runs after it, so whatever that call installs is
    // what the next test finds.
    InstallCalcServices(nullptr);
    // A double a test installed goes with its test.
    InstallLayerServices();
    ResetLayoutListsForTest();
    ResetDrawerStateForTest();
    ResetSelectionSummaryForTest();
    ResetTextAttributesForTest();
    // No value at all, so an answer prepared for one test is not given in another.
    SetCustomSizeAnswer(std::nullopt);
    // Clears the recorded entries and leaves the rest of the object as it was.
    ContextMenuShown().entries.clear();
    ResetPopupListMeasuresForTest();
    ResetNetworkClientForTest();
    ClearDocuments();
    ClearOpenNoticeLog();
    hostcall::SetExchange(nullptr);
    ResetCursorsForTest();
    ResetProgressForTest();
    ResetActiveFieldForTest();
    ResetDocumentEventsForTest();
    ResetDocumentTable();
    ResetDeferredUpdatesForTest();
    // The function returns a reference to the flag, so assigning to the call changes the state
    // itself; ApplicationActive below works the same way.
    TabOrderToolOn() = false;
    ResetTabOrderModeForTest();
    ResetLayoutTools();
    // Tests begin with the program active, so this flag is reset to true, not false.
    ApplicationActive() = true;
    ClearHandledEvents();
    ResetMenuBarState();
    SetBarScriptMenu(nullptr);
    ResetScriptStateForTest();
    CloseDialogsForTest();
    ResetHelpContextsForTest();
    ResetReporterStateForTest();
    ResetCalcLayerForTest();
    SetAppBusy(false);
    // The frame stops the scrap when it goes; a test may end before.
    if (AppScrap) StopScrap();
    ResetToolboxContextForTest();
    ResetColoursForTest();
    ResetPortsForTest();
    ResetWindowCallsForTest();
    ResetListInputForTest();
    ResetPreferencesForTest();
    ResetRecentFilesForTest();
    ClearPendingOleObject();
    SetSoundCaps(0);
    // These two are plain globals, set directly. FrameParentFlag also starts out true.
    FrameParentFlag = true;
    InFileDialog = false;
    // Null empties the slot in startup_documents.cpp, so a start without files goes on to the
    // template and Open dialogs instead of calling a function that an earlier test supplied.
    SetStartWithoutFiles(nullptr);
}
