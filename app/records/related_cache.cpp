// The related record sets' cache: none is kept yet.
#include "app/records/related_cache.h"

void ClearRelatedCache(DocumentRecord*) {}
