// The cache of related record sets a document keeps for its relationships
// (ClearRelatedCache and the rest of the related sets' calls).
#pragma once

#include "app/records/related_sets.h"
