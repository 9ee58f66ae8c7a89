// What the files layer installs at start-up for the layers below it:
// this copy's host executor and the report of a lost connection, which
// HostCall reaches through (slots/sharing_services.h), and the end of
// serving guests at a fatal exit (support/fatal_exit_services.h).
//
// Thread: the program's main thread only.
#pragma once

void InstallFilesLayer();
