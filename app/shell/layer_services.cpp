// Every layer's services for the layers below it, installed bottom up.
#include "app/shell/layer_services.h"

#include "app/calc/calc_layer.h"
#include "app/commands/commands_layer.h"
#include "app/commands/line_width_menu.h"
#include "app/docwindow/docwindow_layer.h"
#include "app/exchange/exchange_layer.h"
#include "app/files/files_layer.h"
#include "app/layout/layout_layer.h"
#include "app/records/records_layer.h"
#include "app/recover/convert_records.h"
#include "app/scripts/scripts_layer.h"
#include "app/shell/menu_state.h"
#include "app/shell/online_help.h"
#include "app/shell/preferences_dialogs.h"
#include "app/shell/swatch_menus.h"
#include "app/support/alert_reporter.h"
#include "app/support/errors.h"
#include "app/support/owner_menu_items.h"

namespace {

// The alerts themselves (support/errors.h) behind the one reporter.
class ShownAlerts final : public AlertReporter {
  public:
    void FileAlert(const FileSpec* spec) override { EngineErrorAlert(0, spec); }
    // The message comes before the exit, since it could not be shown afterwards. Lower layers
    // reach this through the AlertReporter interface and need not include the error dialogs.
    void Fatal(int16_t code, int32_t number) override {
        ReportErrorWithNumber(code, number);
        FatalExit();
    }
};
// The reporter is handed over by address, so the object has static storage and stays valid for the
// whole run.
ShownAlerts g_shownAlerts;

}  // namespace

// The alert reporter goes in ahead of the layers. Files, records and calculation come before the
// layers built on them, so a new layer belongs after those it uses.
void InstallLayerServices() {
    InstallAlertReporter(&g_shownAlerts);
    InstallFilesLayer();
    InstallRecordsLayer();
    InstallCalcLayer();
    InstallLayoutLayer();
    InstallScriptsLayer();
    InstallExchangeLayer();
    InstallDocWindowLayer();
    InstallConversionLayer();
    InstallCommandsLayer();
    InstallMenuStateLayer();
    // The support layer owns these menu items but gets their measuring and drawing from here as a
    // pair of functions.
    InstallOwnerMenuItemHandlers({MeasureOwnerMenuItem, DrawSwatchMenuItem});
    InstallPreferencesDialogsLayer();
    InstallHelpLayer();
}
