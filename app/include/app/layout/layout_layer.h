// What the layout layer installs at start-up for the layers below it: the
// record layer's view of layouts (records/layout_services.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallLayoutLayer();
