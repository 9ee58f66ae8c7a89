// What the records layer installs at start-up for the layers below it: a
// document's set-up at open and release at close, the record notices of
// shared files and the host's serial values (files/record_services.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallRecordsLayer();
