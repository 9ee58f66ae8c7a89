// The format the Open command asks for; the Open dialog and File > Open
// are open_dialogs.h's, the open itself open_files.h's, new files and the
// New Database dialog new_files.h's and file_templates.h's.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/open_dialogs.h"
#include "toolbox/file_spec.h"

// The format asked for by the Open command: database files.
constexpr uint32_t kDatabaseFileType = 0x51585052;  // "QXPR"
