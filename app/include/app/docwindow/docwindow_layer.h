// What the document window layer installs at start-up for the layers below
// it: the record layer's redraws, moves to a record and find-request counts
// (records/window_services.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallDocWindowLayer();
