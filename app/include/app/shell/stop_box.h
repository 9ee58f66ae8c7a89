// The system-modal stop box start-up shows when it cannot go on (or warns
// of an old system), captioned with the product's name.
//
// Thread: the program's main thread only.
#pragma once

// textId: a string of the resource library.
void ShowStopBox(int textId);
