// The active field's context menu: its items by what the field shows, the
// pop-up, and the choice carried out.
#include "app/docwindow/field_context_menu.h"

#include <algorithm>
#include <optional>

#include "app/docwindow/container_actions.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_clicks.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_movie_calls.h"
#include "app/files/document_record.h"
#include "app/support/asking_alerts.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_state_services.h"
#include "app/support/resource_access.h"
#include "app/support/window_events.h"
#include "toolbox/os_utilities.h"
#include "toolbox/port_coords.h"
#include "toolbox/text_editor.h"
#include "win/windows.h"

namespace {

constexpr int16_t kEditMenu = 3, kFormatMenu = 6;
// The menu opens this far right of and below the click.
constexpr int16_t kMenuOffset = 2;

constexpr ContextEntry OwnEntry(int16_t item) {
    return ContextEntry{kContextMenuId, kOwnContextItem, item};
}

bool IsTextField() {
    const FieldEditState& s = EditState();
    return s.editKind == kEditField && s.displayKind == kDisplayText && s.editor;
}

// The link around the click, the caret moved to the click unless the click
// lies in the selection; null when there is none.
Handle LinkUnderClick(Point where) {
    const FieldEditState& s = EditState();
    if (!IsTextField()) return nullptr;
    if (!QTEIsPtInSelection(where, s.editor)) EditorClick(where, false);
    Handle link = NewHandle(0);
    if (link && QTEGetURLText(s.editor, link)) return link;
    if (link) DisposeHandle(link);
    return nullptr;
}

// The item the container's content offers, the default, and a separator;
// an OLE object's verbs instead.
void AppendContainerItems(ContextMenu& menu) {
    const FieldEditState& s = EditState();
    if (s.flags & kEditOleObject) {
        AppendObjectVerbItems(menu);
        return;
    }
    int16_t item = kPlaySoundItem;
    bool enable = true;
    if (s.containerKey[0] == 0) {
        item = kRecordSoundItem;
        enable = CanRecordIntoContainer();
    } else if (ActiveContainerHoldsMovie()) {
        item = kPlayMovieItem;
        enable = FieldMovieCallsInUse().available && FieldMovieCallsInUse().available();
    } else {
        // Only a value holding a sound offers to play it.
        if (!ActiveContainerHolds(kinds::kSound)) return;
    }
    AppendStringItem(menu, kContextStrings, item, enable, OwnEntry(item));
    if (menu.menu()) SetDefaultMenuItem(menu.menu(), menu.count());
    menu.AppendSeparator();
}

void RunOwnItem(int16_t item, Handle link) {
    WindowEvent none{};
    switch (item) {
        case kRecordSoundItem:
            RecordSoundIntoContainer();
            break;
        case kPlaySoundItem:
            PlayContainerSound();
            break;
        case kPlayMovieItem:
            if (FieldMovieCallsInUse().play) FieldMovieCallsInUse().play(&none);
            break;
        case kOpenLinkItem:
            if (link) {
                HLock(link);
                (void)OpenLinkWithSystem(reinterpret_cast<const uint8_t*>(*link),
                                         GetHandleSize(link));
                HUnlock(link);
            }
            break;
        default:
            break;
    }
}

bool StartsWithoutCase(const uint8_t* text, size_t length, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= length) return false;
        const uint8_t c = text[i] >= 'A' && text[i] <= 'Z' ? uint8_t(text[i] + 32) : text[i];
        if (c != uint8_t(prefix[i])) return false;
    }
    return true;
}

}  // namespace

void BuildFieldContextMenu(ContextMenu& menu, DocumentRecord* window, Point where, Handle* link) {
    (void)window;
    *link = LinkUnderClick(where);
    if (*link) {
        AppendOpenURLItem(menu, true, OwnEntry(kOpenLinkItem), *link);
        if (menu.menu()) SetDefaultMenuItem(menu.menu(), menu.count());
        menu.AppendSeparator();
    }
    if (EditState().displayKind == kDisplayContainer) AppendContainerItems(menu);
}

void FieldContextMenu(DocumentRecord* window, Point where) {
    RecordHandledEvent("FieldContextMenu", window, 0, 0, where);
    // The copies take the enabled state the bar's items have now.
    MenuState().AdjustMenus(nullptr, kEditMenu);
    MenuState().AdjustMenus(nullptr, kFormatMenu);
    ContextMenu menu;
    Handle link = nullptr;
    BuildFieldContextMenu(menu, window, where, &link);
    int32_t chosen = 0;
    {
        // The text submenus hang under the context menu while it is shown.
        std::optional<FormatItemsAppended> format;
        if (IsTextField()) format.emplace(kFormatMenu, menu);
        AppendCutCopyPaste(menu);
        POINT p{PointH(where) + kMenuOffset, PointV(where) + kMenuOffset};
        if (window && window->window) ClientToScreen(window->window, &p);
        chosen = ShowContextMenu(menu, MakePoint(int16_t(p.x), int16_t(p.y)));
    }
    menu.Release();
    int16_t own = 0;
    if (!RunContextChoice(menu, chosen, window, &own) && own > 0 && own <= menu.count())
        RunOwnItem(menu.entries()[size_t(own) - 1].item, link);
    if (link) DisposeHandle(link);
}

bool OpenLinkWithSystem(const uint8_t* link, size_t length) {
    if (!link || length == 0) return false;
    if (StartsWithoutCase(link, length, "file://")) {
        uint8_t message[256] = {}, shown[256] = {};
        GetIndexedString(message, kContextStrings, kOpenFileLinkString);
        shown[0] = uint8_t(std::min<size_t>(length, 255));
        std::copy(link, link + shown[0], shown + 1);
        if (QueryDialog(kOpenFileLinkAlert, message, shown, nullptr) != 1) return false;
    }
    if (XOpenURL(link, int32_t(length)) == 0) return true;
    SysBeep(1);
    return false;
}
