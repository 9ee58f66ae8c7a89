/*
 * Logs each start-up or shutdown call under the function's own name; UnloadPlugins also has the
 * plug-in table forget its entries.
 */
#include "app/exchange/exchange_startup.h"

#include "app/exchange/plugin_table.h"
#include "app/support/call_log.h"

void InitSpellingGlue() {
    LogCall(__func__);
}
void ResetSpellingState() {
    LogCall(__func__);
}
void InitTranslators() {
    LogCall(__func__);
}
void LoadPlugins() {
    LogCall(__func__);
}
void UnloadPlugins() {
    LogCall(__func__);
    ForgetPlugins();
}
void EndSpelling() {
    LogCall(__func__);
}
