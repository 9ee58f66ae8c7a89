// Start-up: every layer installs what the layers below it call up through
// (their services tables), bottom up. StartEngine does it first.
//
// Thread: the program's main thread only.
#pragma once

void InstallLayerServices();
