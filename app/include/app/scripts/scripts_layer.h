// What the scripts layer installs at start-up for the layers below it: the
// running script's answers to the alerts (support/script_services.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallScriptsLayer();
