// The Objects, Spelling and Preferences submenus of the Edit menu.
#include <array>

#include "app/commands/edit_menu_commands.h"
#include "app/commands/menu_commands.h"
#include "app/commands/preferences_services.h"
#include "app/commands/web_view_setup.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/object_commands.h"
#include "app/docwindow/redraw_calls.h"
#include "app/exchange/plugin_configuration.h"
#include "app/exchange/plugin_table.h"
#include "app/exchange/spelling_commands.h"
#include "app/support/menu_calls.h"

namespace {

using SpellingOperation = void (*)(DocumentRecord* window);

// Ties one menu item number to the operation it runs. The operation always takes the window, so
// commands that need no window are wrapped in lambdas that ignore it.
struct SpellingRow {
    int16_t item;
    SpellingOperation run;
};
constexpr SpellingRow kSpellingRows[] = {
    {kSpellSelectionItem, [](DocumentRecord*) { SpellCheckSelection(); }},
    {kSpellRecordItem,
     [](DocumentRecord* w) {
         if (w->windowMode == kModeLayout)
             SpellCheckLayout(w);
         else
             SpellCheckRecords(w, false);
     }},
    {kSpellAllItem, [](DocumentRecord* w) { SpellCheckRecords(w, true); }},
    {kSpellCorrectWordItem, [](DocumentRecord*) { CorrectWordCommand(); }},
    {kSpellDictionariesItem, SelectDictionariesCommand},
    {kSpellUserDictionaryItem, EditUserDictionaryCommand},
};

}  // namespace

// The submenu has a fixed top part and a variable tail of verbs for the selected object. The fixed
// items are tested first, so each keeps its own meaning even when it is also the last item.
void ObjectsMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    MenuHandle menu = MenuHandles(kObjectsMenu);
    // Without a menu this is 0, so no positive item passes item < last and no verb runs.
    const int16_t last = menu ? CountMItems(menu) : 0;
    if (item == kObjectsLinksItem) {
        EditLinksCommand(w);
    } else if (item == kObjectsInsertItem) {
        // The insertion is dropped when the field being edited cannot be left.
        if (ExitCurrentField(0)) InsertObjectCommand(w);
    } else if (item == kObjectsShowItem) {
        TraceCall("ToggleViewFlag", {24});
        w->viewFlags ^= kShowObjectsFlag;
        InvalidateContent(w);
    } else if (item == kObjectsConvertItem || item == last) {
        ConvertObjectCommand(w, CommandOleObject(w));
    } else if (item > kObjectsConvertItem && item < last) {
        // The menu may list verbs of another object than the one selected
        // now (a script's step names its item by number): a verb the
        // object lacks is not asked for.
        const int16_t verb = int16_t(item - kObjectsFirstVerbItem);
        // Verbs count from 0: for an object with two verbs, kObjectsFirstVerbItem + 1 gives verb 1
        // and runs, while + 2 gives verb 2 and is ignored.
        if (verb < ObjectVerbCount(CommandOleObject(w))) DoObjectVerbCommand(w, verb);
    }
}

void SpellingMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    // An item without a row does nothing. The loop does not stop at a match, so two rows with the
    // same item would both run.
    for (const SpellingRow& row : kSpellingRows)
        if (row.item == item) row.run(w);
}

void PreferencesMenuCommand(DocumentRecord* w, int16_t item) {
    if (item == kApplicationPreferencesItem) {
        TraceCall("ShowApplicationPreferences");
        PreferencesDialogs().ShowApplicationPreferences(w);
    } else if (item == kDocumentPreferencesItem) {
        TraceCall("ShowDocumentPreferences");
        PreferencesDialogs().ShowDocumentPreferences(w);
    } else if (item >= kPreferencesPluginSeparator) {
        // The first item after the separator gives 1. The separator itself gives 0, which
        // RunPluginPreferences never matches.
        RunPluginPreferences(w, int16_t(item - kPreferencesPluginSeparator));
    }
}

// The index counts, from 1, just the enabled plug-ins with a web view or own setup; it is not a
// table position. If the table holds a disabled plug-in, a web view one and an own-setup one,
// index 2 means the third. The menu has to list plug-ins by the same test.
void RunPluginPreferences(DocumentRecord* w, int16_t index) {
    int16_t counted = 0;
    for (int16_t position = 0; position < PluginCount(); ++position) {
        const PluginRecord* record = PluginRecordAt(position);
        const uint8_t kind = PluginConfigurationKind(record);
        if (!record->enabled || (kind != kPluginWebViewSetup && kind != kPluginOwnSetup)) continue;
        if (++counted != index) continue;
        if (kind == kPluginOwnSetup)
            ConfigurePlugin(record, 0, w);
        else
            ShowWebViewSetup(w, record);
        return;
    }
}
