// A fixture for the field-definition dialogs: the edit file's fields, the
// shell's menus (the pop-ups bind real menus) and a dialog driver playing
// the user, checked to have run every step.
#pragma once

#include <gtest/gtest.h>

#include "app/records/field_changes.h"
#include "app/support/menu_calls.h"
#include "dialog_driver.h"
#include "edit_support.h"

namespace edittest {

class FieldDialogTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        shell::SetResponder(&driver_);
    }
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        shell::SetResponder(&responder);
        DisposeShellMenus();
        EditTest::TearDown();
    }
    // The edit record of field `id` as stored, named "F".
    FieldEditRecord Record(uint8_t id) {
        key_ = FieldKey(id);
        FieldEditRecord r;
        LoadFieldEditRecord(d_, key_.data(), &r);
        r.name = kFieldName;
        return r;
    }

    static constexpr uint8_t kFieldName[] = {1, 'F'};
    apptest::DialogDriver driver_{responder};
    Key key_;
};

}  // namespace edittest
