// What the document window layer installs at start-up for the layers below
// it: the record layer's redraws, moves to a record and find-request counts
// (records/window_services.h), and the windows' part areas by mode for the
// drawing bracket (support/doc_window_record.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallDocWindowLayer();
