// The progress displays and the record of host call-backs the engine gets.
#pragma once

#include "engine/file_layer.h"

// The eight call-backs, in the engine's order.
const AssistsCallbacks* ProgressCallbacks();

void* WINAPI BeginBusy(uint8_t busyKind);
void WINAPI StartProgress(ProgressRef* out, uint8_t busyKind, int16_t dialogId, int32_t current,
                          int32_t maximum);
void WINAPI EndProgress(ProgressRef* ref);
// Redraws at most every 6 ticks and asks the responder then; 0 to stop.
uint8_t WINAPI UpdateProgress(ProgressRef ref, int32_t current);
void WINAPI SetProgressRange(ProgressRef ref, int32_t current, int32_t maximum);
void WINAPI SetProgressText(ProgressRef ref, int16_t item, int16_t listId, int16_t index);
void WINAPI SetProgressParamTexts(ProgressRef ref, const uint8_t* t0, const uint8_t* t1,
                                  const uint8_t* t2, const uint8_t* t3);
HWND WINAPI GetProgressWindow(ProgressRef ref);

// Tests: how many times a display was redrawn.
int32_t ProgressRedraws(ProgressRef ref);
// Tests: called with the dialog and the text (string list, index) whenever a
// display starts or its text changes (the text 0, 0 at the start); none
// stops the calls.
using ProgressTextObserver = void (*)(int16_t dialogId, int16_t listId, int16_t index);
void SetProgressTextObserverForTest(ProgressTextObserver observer);
