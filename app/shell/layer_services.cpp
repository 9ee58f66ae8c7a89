// Every layer's services for the layers below it, installed bottom up.
#include "app/shell/layer_services.h"

#include "app/calc/calc_layer.h"
#include "app/docwindow/docwindow_layer.h"
#include "app/exchange/exchange_layer.h"
#include "app/files/files_layer.h"
#include "app/layout/layout_layer.h"
#include "app/records/records_layer.h"
#include "app/scripts/scripts_layer.h"

void InstallLayerServices() {
    InstallFilesLayer();
    InstallRecordsLayer();
    InstallCalcLayer();
    InstallLayoutLayer();
    InstallScriptsLayer();
    InstallExchangeLayer();
    InstallDocWindowLayer();
}
