// Tests only: puts the layer's globals back to their start-up values.
#pragma once

void ResetRecordsLayerForTest();
