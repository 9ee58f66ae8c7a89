// Import Records and Export Records, least forms: each is named in the
// call log and does nothing yet.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

void ImportRecordsCommand(DocumentRecord* document);
void ExportRecordsCommand(DocumentRecord* document);
