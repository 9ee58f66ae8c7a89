// What the exchange layer installs at start-up for the layers below it: the
// plug-ins' record events (records/plugin_services.h), and the value-list
// entries of the plug-ins' call-back table.
//
// Thread: the program's main thread only.
#pragma once

void InstallExchangeLayer();
