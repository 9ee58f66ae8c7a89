// Plays the user in modal dialogs where the scripted responder's typed
// texts are not enough (rows picked in lists, items read before the hit):
// each step acts on the dialog it expects and names the item hit. Alerts,
// progress displays go on to the fixture's responder (file dialogs and
// message boxes are the fixture's, through the idle hook).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "app/records/list_data.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_view.h"
#include "app_fixture.h"
#include "list_user.h"

namespace apptest {

class DialogDriver final : public shell::Responder {
  public:
    using Step = std::function<int16_t(shell::Dialog&)>;
    explicit DialogDriver(ScriptedResponder& others) : others_(others) {}
    void Expect(int16_t dialog, Step step) { steps_.push_back({dialog, std::move(step)}); }
    bool Done() const { return steps_.empty(); }

    int16_t Answer(const shell::AlertRequest& alert) override { return others_.Answer(alert); }
    void ProgressDisplayed(HWND dialog) override { others_.ProgressDisplayed(dialog); }
    int16_t ItemHit(shell::Dialog& dialog) override {
        if (steps_.empty() || steps_.front().first != dialog.id) {
            ADD_FAILURE() << "unscripted dialog " << dialog.id;
            return dialog.cancelItem;
        }
        const Step step = steps_.front().second;
        steps_.pop_front();
        const int16_t hit = step(dialog);
        // As the dialog stands after the step.
        const shell::Dialog now = shell::ReadDialogView(dialog.window);
        const shell::DialogItem* item = now.Item(hit);
        if (!item || !item->enabled || !item->visible)
            ADD_FAILURE() << "dialog " << dialog.id << ": item " << hit << " cannot be hit";
        return hit;
    }

  private:
    ScriptedResponder& others_;
    std::deque<std::pair<int16_t, Step>> steps_;
};

// The list installed in the item (none when none).
inline ListHandle ItemList(shell::Dialog& dialog, int16_t item) {
    const shell::DialogItem* i = dialog.Item(item);
    return i ? i->list : nullptr;
}

// The user types text into the edit item (replacing what it held).
inline void Type(shell::Dialog& dialog, int16_t item, const std::string& text) {
    shell::DialogItem* i = dialog.Item(item);
    ASSERT_NE(i, nullptr);
    i->text = text;
    i->modified = true;
}

// What the list's rows show, top to bottom.
inline std::vector<std::string> ShownRows(ListHandle list) {
    std::vector<std::string> out;
    uint8_t text[256];
    for (int32_t row = 0; ListRowText(list, row, text); ++row)
        out.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    return out;
}

// Clicks the row that shows the text.
inline void PickRow(ListHandle list, const std::string& shown) {
    ASSERT_NE(list, nullptr);
    const std::vector<std::string> rows = ShownRows(list);
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row] == shown) {
            ClickRow(list, int32_t(row));
            return;
        }
    ADD_FAILURE() << "no row shows " << shown;
}

}  // namespace apptest
