// A button's step read from its entry: the steps that have commands reach
// them with the step current, any other code and every damaged entry run
// nothing, and a field step outside field editing is refused.
#include "app/scripts/button_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scripts/script_state.h"
#include "app/support/errors.h"
#include "window_support.h"

namespace {

using namespace windowtest;

// Records each command a step asks for, with the step current meanwhile.
class RecordedButtonCommands final : public ButtonStepServices {
  public:
    void RunMenuCommand(DocumentRecord*, int16_t menu, int16_t item) override {
        Note("menu " + std::to_string(menu) + "," + std::to_string(item));
    }
    void GoToRecord(DocumentRecord*, uint8_t choice, int32_t number) override {
        Note("record " + std::to_string(choice) + "," + std::to_string(number));
    }
    void GoToLayout(DocumentRecord*, const uint8_t* layout) override {
        Note("layout " + std::to_string(layout[0]));
    }
    void GoToField(DocumentRecord*, const uint8_t* field) override {
        Note("field " + std::to_string(field[0]));
    }
    void PerformFind(DocumentRecord*) override { Note("find"); }
    void ExitRecord(DocumentRecord*) override { Note("exit"); }
    bool FieldBeingEdited(DocumentRecord*) override { return editing; }

    // The step is read at the moment of the call, so a command run before its step is made
    // current, or after the old one is put back, would be noted with the wrong code and options.
    void Note(const std::string& what) {
        calls.push_back(what + " @" + std::to_string(CurrentScript().stepCode) + "/" +
                        std::to_string(CurrentScript().stepOptions));
    }
    std::vector<std::string> calls;
    // The answer FieldBeingEdited gives to the code under test; each case sets it.
    bool editing = false;
};

// Builds an entry as it lies in memory. The options are split low word first, so 0x12002 becomes
// 0x2002 and then 1, and the text, its length byte included, is laid over the entry's raw bytes.
LayoutObjectEntry ButtonEntry(uint16_t code, uint32_t options, std::vector<uint8_t> text) {
    LayoutObjectEntry e{};
    e.kind = 8;
    e.stepCode = code;
    e.stepOptions[0] = uint16_t(options & 0xFFFF);
    e.stepOptions[1] = uint16_t(options >> 16);
    auto* bytes = reinterpret_cast<uint8_t*>(&e);
    // Text that would run past the entry is cut off, so a case may give any length byte without
    // the helper writing outside e.
    for (size_t n = 0; n < text.size() && kButtonTextAt + n < sizeof e; ++n)
        bytes[kButtonTextAt + n] = text[n];
    return e;
}

class ButtonStepTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The services installed before are kept, to be put back in TearDown.
        saved_ = InstallButtonStepServices(&commands_);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so it must be uninstalled before the fixture is
        // destroyed, or the installed pointer would outlive it.
        InstallButtonStepServices(saved_);
        WindowTest::TearDown();
    }
    RecordedButtonCommands commands_;
    ButtonStepServices* saved_ = nullptr;
};

// Each case goes through PerformButtonStep and is checked three ways: the commands noted, the
// errors reported, and the earlier step being current again afterwards, also when nothing ran.
TEST_F(ButtonStepTest, StepsReachTheirCommandsAndDamagedOnesRunNothing) {
    struct Case {
        const char* what;
        uint16_t code;
        uint32_t options;
        std::vector<uint8_t> text;
        bool editing;
        std::vector<std::string> calls;
        std::vector<int16_t> errors;
    };
    // A case's text starts with its length byte. In "record by number", 5, 5, 0, 0, 1, 2 is length
    // 5, choice 5 and the number 258, high byte first; "next record" holds only the choice, and
    // its number comes out as 0. The notes print options in decimal, so 0x2002 appears as 8194.
    const Case cases[] = {
        {"next record", 16, 0x2002, {1, 4}, false, {"record 4,0 @16/8194"}, {}},
        {"record by number", 16, 0x2, {5, 5, 0, 0, 1, 2}, false, {"record 5,258 @16/2"}, {}},
        {"a menu step", 7, 0, {}, false, {"menu 4,6 @7/0"}, {}},
        {"sort by the stored order", 39, 0x60, {}, false, {"menu 4,11 @39/96"}, {}},
        {"go to layout", 6, 0x44, {2, 1, 3}, false, {"layout 2 @6/68"}, {}},
        {"go to field outside a field", 17, 0x1001, {3, 1, 1, 1}, false, {"field 3 @17/4097"}, {}},
        {"perform find", 28, 0, {}, false, {"find @28/0"}, {}},
        {"exit record", 75, 0, {}, false, {"exit @75/0"}, {}},
        {"a text past its room", 16, 0x2, {16, 4}, false, {}, {}},
        {"a text length of 255", 16, 0x2, {255, 4}, false, {}, {}},
        {"code 0", 0, 0, {}, false, {}, {}},
        {"a code past the table", 115, 0, {}, false, {}, {}},
        {"a code far past the table", 0xFFFF, 0xFFFFFFFF, {15}, false, {}, {}},
        {"a step no button performs", 57, 0, {}, false, {}, {}},
        {"a step without a command here", 1, 0, {}, false, {}, {}},
        {"a field step outside a field", 46, 0, {}, false, {}, {kNoFieldForStep}},
        {"the same step in a field", 46, 0, {}, true, {}, {}},
        {"a field step naming its field", 49, 1, {}, false, {}, {}},
        {"the table's last field step outside a field", 96, 0, {}, false, {}, {kNoFieldForStep}},
        {"Copy outside a field", 47, 0, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One recorder serves all the cases, so the notes of the case before must go first.
        commands_.calls.clear();
        commands_.editing = c.editing;
        Reported().clear();
        // No case uses code 3 or options 9, so a step that is not put back shows up in the checks
        // below.
        CurrentScript().stepCode = 3;
        CurrentScript().stepOptions = 9;
        // The error reporter's alert shows the refusal.
        if (!c.errors.empty()) responder.ExpectAlert(9999, 1);
        PerformButtonStep(d_, ButtonEntry(c.code, c.options, c.text));
        // The whole list is compared, so an empty one asserts that no command ran.
        EXPECT_EQ(commands_.calls, c.calls);
        EXPECT_EQ(Reported(), c.errors);
        EXPECT_EQ(CurrentScript().stepCode, 3) << "the step before comes back";
        EXPECT_EQ(CurrentScript().stepOptions, 9u);
    }
    // The loop leaves step 3 with options 9 in the shared script state, which would otherwise
    // carry over into later tests.
    ResetScriptStateForTest();
}

}  // namespace
