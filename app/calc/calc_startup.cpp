/*
 * Start-up steps that log their own call; of these, InitLocaleFormats also has the system formats
 * built.
 */
#include "app/calc/calc_startup.h"

#include "app/calc/locale_formats.h"
#include "app/support/call_log.h"

void InitFormatDefaults() {
    LogCall(__func__);
}
void InitLocaleFormats() {
    LogCall(__func__);
    BuildSystemFormats();
}
void FormulaCharTables() {
    LogCall(__func__);
}
void ResetCalculations() {
    LogCall(__func__);
}
