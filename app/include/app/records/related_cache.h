// The cache of related record sets a document keeps for its relationships.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

// Forgets every related record set the document has cached (after its
// relationships changed). No set is cached yet, so there is nothing to forget.
void ClearRelatedCache(DocumentRecord* doc);
