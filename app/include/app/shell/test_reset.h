// Tests only: puts every layer's globals back to their start-up values,
// with each layer's own services installed.
#pragma once

void ResetRecordsLayerForTest();
