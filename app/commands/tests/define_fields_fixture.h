// The Define Fields dialog's tests: a file with an empty field catalogue
// beside the edit file, and the user's steps in dialog 6000.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/commands/define_fields_dialog.h"
#include "app/docwindow/redraw_calls.h"
#include "app/records/field_catalog.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "field_catalog_support.h"
#include "field_dialog_test.h"

namespace definefieldstest {

using apptest::ItemList;
using apptest::Type;

constexpr int16_t kDefineFields = 6000, kSummary = 8110;
constexpr int16_t kErrorAlert = 1510, kQuestionAlert = 6002, kDeleteAlert = 6004,
                  kSaveChangesAlert = 8001;
// Item numbers in dialog 6000, used both as hits and to address controls. The Plain fields of the
// struct check also hit 12 to 14, type buttons without a name here.
enum : int16_t {
    kCreate = 1,
    kDone = 2,
    kDelete = 3,
    kOptions = 4,
    kSave = 5,
    kDuplicate = 6,
    kList = 7,
    kName = 9,
    kText = 10,
    kNumber = 11,
    kSummaryButton = 16,
    kViewPopup = 29
};

class DefineFieldsTest : public edittest::FieldDialogTest {
  protected:
    void SetUp() override {
        FieldDialogTest::SetUp();
        df_ = File("D.QZ3");
        fieldtest::CreateEmptyCatalogue(df_);
        ClearRedrawLog();
    }
    // Types the name, checks the type button and presses Create.
    void Create(const std::string& name, int16_t button = kText) {
        // Two visits to the dialog, since a scripted step can answer with a single item: the first
        // hits the type button, the second types the name and hits Create. The steps are just
        // queued here and run when the command does, so both lambdas capture by value.
        driver_.Expect(kDefineFields, [button](shell::Dialog& d) {
            d.Item(button)->value = 1;
            return button;
        });
        driver_.Expect(kDefineFields, [name](shell::Dialog& d) {
            Type(d, kName, name);
            return kCreate;
        });
    }
    void Click(int32_t row) {
        driver_.Expect(kDefineFields, [row](shell::Dialog& d) {
            return apptest::ClickRow(ItemList(d, kList), row);
        });
    }
    void Done() {
        driver_.Expect(kDefineFields, [](shell::Dialog&) { return kDone; });
    }
    // The fields' names in the order.
    std::vector<std::string> Names(uint8_t order) {
        std::vector<std::string> names;
        VisitFieldsInOrder(df_->databaseFile, order, [&](const uint8_t* id) {
            uint8_t name[256];
            if (!GetFieldName(df_, id, name)) return false;  // the scratch definition
            // Names come as a length byte followed by the characters, hence the text from name + 1
            // with name[0] as its size. The callback answers false here too, so that the walk goes
            // on to the next field.
            names.emplace_back(reinterpret_cast<char*>(name + 1), name[0]);
            return false;
        });
        return names;
    }
    // The field's id (empty for none).
    std::array<uint8_t, kFieldIdRoom> IdOf(const std::string& name) {
        // Builds the length-prefixed form by hand: "Amount" becomes 6 followed by its letters. A
        // name must fit in 255 bytes, as neither the length byte nor the copy below allows more.
        uint8_t canonical[256] = {uint8_t(name.size())};
        std::array<uint8_t, kFieldIdRoom> id{};
        std::copy(name.begin(), name.end(), canonical + 1);
        NormalizeFieldName(canonical);
        // A free name means no such field. The id is then zeroed whatever the call wrote to it, so
        // callers can test id[0] for 0.
        if (FieldNameIsFree(df_, canonical, id.data())) id.fill(0);
        return id;
    }
    uint8_t TypeOf(const std::string& name) {
        const auto id = IdOf(name);
        // Stays 0 when no field has the name.
        uint8_t c = 0, t = 0;
        if (id[0] != 0) GetFieldClassType(df_, id.data(), &c, &t);
        return t;
    }

    DocumentRecord* df_ = nullptr;
};

}  // namespace definefieldstest
