// What the program's start-up asks of the calculations subsystem: the
// system's formats from the locale, and the calls whose work comes with
// their own code (written to the call log until then).
//
// Thread: the program's main thread only.
#pragma once

void InitFormatDefaults();
// The date, time and number formats of the system's locale
// (BuildSystemFormats).
void InitLocaleFormats();
void FormulaCharTables();
void ResetCalculations();
