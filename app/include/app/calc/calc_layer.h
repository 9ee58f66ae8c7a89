// The calculations layer's services for the layers below it (the record
// layer's CalcServices, the files layer's FormatServices) and its start-up.
//
// Thread: the program's main thread only.
#pragma once

void InstallCalcLayer();
// Start-up: the system's formats from the locale, the default texts and
// fonts, and the error value of impossible results.
void StartCalculations();
// Tests: the layer's once-per-run state as at start-up.
void ResetCalcLayerForTest();
