// Insert from Index: the beep for a field without an index, words and
// whole values (rebuilt, remembered per file), the blank after a pasted
// word, the font chosen for the index language, and a stopped count.
#include "app/commands/view_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/files/file_fonts.h"
#include "app/support/responder.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "record_set_support.h"
#include "win/input.h"

namespace {

using namespace recordsettest;

// Field ids shared by the tests: kName, kCount and kCode are defined with an index, kPlain without
// one. kCode also carries the existing-value validation, which changes what a pasted word looks
// like.
constexpr uint8_t kName = 1, kPlain = 2, kCount = 3, kCode = 4;
// Validation: the value must be an existing one.
constexpr uint16_t kExistingValue = 0x0020;

// Answers the dialog's turns with the test's steps, in order; counts the
// turns.
class IndexScript final : public shell::Responder {
  public:
    using Step = std::function<int16_t(shell::Dialog&)>;
    // A step sees the dialog as the previous hit left it and returns the next item hit, so the
    // effect of a hit is checked one step later.
    std::vector<Step> steps;
    size_t turns = 0;

    // The script expects no alerts. One that appears fails the test, but still gets its default
    // button so that the command can run on to its end.
    int16_t Answer(const shell::AlertRequest& alert) override {
        ADD_FAILURE() << "unexpected alert " << alert.id;
        return alert.defaultButton;
    }
    int16_t ItemHit(shell::Dialog& dialog) override {
        EXPECT_EQ(dialog.id, kViewIndexDialog);
        // A turn beyond the script is answered with Cancel, which ends the dialog instead of
        // reading past the last step.
        if (turns >= steps.size()) {
            ADD_FAILURE() << "unscripted turn " << turns;
            return kViewIndexCancel;
        }
        return steps[turns++](dialog);
    }
};

ListHandle ListOf(shell::Dialog& dialog) {
    return dialog.Item(kViewIndexList)->list;
}

// The rows' index words as the set yields them (a returned key: total
// length, then the length-prefixed word), phrase joins shown as "+"; how a
// row draws its word is the list control's.
std::vector<std::string> Rows(ListHandle list) {
    std::vector<std::string> rows;
    uint8_t entry[256];
    // ListRowData ends the loop by returning false for the first row past the end. A row holding
    // the length byte 3 and then f, i, g at entry + 2 becomes "fig"; a total length of zero gives
    // an empty word without looking at entry[1].
    for (int32_t r = 0; ListRowData(list, r, entry); ++r) {
        std::string word(reinterpret_cast<const char*>(entry + 2), entry[0] ? entry[1] : 0);
        std::replace(word.begin(), word.end(), '\x02', '+');
        rows.push_back(word);
    }
    return rows;
}

class ViewIndexTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("V.QZ3");
        Define(d_, kName, kFieldData, kFieldText, true);
        Define(d_, kPlain, kFieldData, kFieldText, false);
        Define(d_, kCount, kFieldData, kFieldNumber, true);
        Define(d_, kCode, kFieldData, kFieldText, true, 0, kExistingValue);
        // The records are chosen so that words and values differ: "apple pie" is one value but two
        // words, while "fig" is the same in both lists.
        AddRecord(d_, 1, {{kName, "apple pie"}, {kCount, "12"}, {kCode, "red sky"}});
        AddRecord(d_, 2, {{kName, "fig"}, {kCount, "3"}, {kCode, "blue"}});
        shell::SetResponder(&script_);
    }
    void TearDown() override {
        // script_ is a member of the fixture, so the shared responder goes back in before the
        // fixture is destroyed and its address goes stale.
        shell::SetResponder(&responder);
        ResetActiveFieldForTest();
        RecordSetTest::TearDown();
    }

    // The field becomes the active one, edited as text.
    static void Activate(DocumentRecord* d, uint8_t field) {
        // Each activation starts from a reset field, so changes a test makes to ActiveField() have
        // to come after this call.
        ResetActiveFieldForTest();
        BeginFieldEdit(d);
        const FieldRefRecord ref = Ref(d, field);
        int16_t extra = 0;
        ActivateFieldEditor(&ref, &extra, 0);
    }
    // The command over the field with the steps; the text pasted.
    std::string Run(uint8_t field, std::vector<IndexScript::Step> steps,
                    DocumentRecord* d = nullptr) {
        Activate(d ? d : d_, field);
        script_.steps = std::move(steps);
        script_.turns = 0;
        ViewIndexCommand();
        // Catches a dialog that closed before the script was used up; ItemHit catches the opposite
        // case. With an empty script the two together assert that the dialog took no turn at all.
        EXPECT_EQ(script_.turns, script_.steps.size());
        EXPECT_TRUE(ActiveField().editor->options & kQTEActive);  // active again
        return ActiveFieldText();
    }

    DocumentRecord* d_ = nullptr;
    IndexScript script_;
};

// The empty script makes a dialog turn fail the test, so one more beep is the whole visible
// result.
TEST_F(ViewIndexTest, AFieldWithoutIndexBeepsAndShowsNothing) {
    const unsigned beeps = plat::MessageBeepCount();
    Run(kPlain, {});
    EXPECT_EQ(plat::MessageBeepCount(), beeps + 1);
    EXPECT_EQ(d_->indexShowsWords, 0);
}

TEST_F(ViewIndexTest, ShowingWordsRebuildsTheListWithPasteDisabled) {
    const std::vector<std::string> values = {"apple+pie", "fig"};
    const std::vector<std::string> words = {"apple", "fig", "pie"};
    Run(kName, {
                   [&](shell::Dialog& dialog) {
                       EXPECT_FALSE(ActiveField().editor->options & kQTEActive);
                       EXPECT_EQ(Rows(ListOf(dialog)), values);
                       EXPECT_FALSE(dialog.Item(kViewIndexWords)->value);
                       EXPECT_FALSE(dialog.Item(kViewIndexPaste)->enabled);
                       // Row 1 is "fig". The hit returned next lets the command notice the
                       // selection, and the following step finds Paste enabled and made the
                       // default.
                       SelectListRow(ListOf(dialog), 1, 1);
                       return kViewIndexList;
                   },
                   [&](shell::Dialog& dialog) {
                       EXPECT_TRUE(dialog.Item(kViewIndexPaste)->enabled);
                       EXPECT_EQ(dialog.defaultItem, kViewIndexPaste);
                       return kViewIndexWords;
                   },
                   [&](shell::Dialog& dialog) {
                       ListHandle list = ListOf(dialog);
                       EXPECT_EQ(Rows(list), words);
                       int32_t row = -1;
                       // Switching between values and words refills the list, so the old selection
                       // is gone and Paste falls back to disabled with Cancel as the default item.
                       EXPECT_FALSE(GetListSelection(list, &row));
                       EXPECT_TRUE(dialog.Item(kViewIndexWords)->value);
                       EXPECT_FALSE(dialog.Item(kViewIndexPaste)->enabled);
                       EXPECT_EQ(dialog.defaultItem, kViewIndexCancel);
                       return kViewIndexList;  // a click that selects nothing
                   },
                   [&](shell::Dialog& dialog) {
                       EXPECT_FALSE(dialog.Item(kViewIndexPaste)->enabled);
                       return kViewIndexWords;
                   },
                   [&](shell::Dialog& dialog) {
                       EXPECT_EQ(Rows(ListOf(dialog)), values);
                       return kViewIndexCancel;
                   },
               });
    // Words was hit twice, on and then off, so the remembered choice ends where it began.
    EXPECT_EQ(d_->indexShowsWords, 0);
}

TEST_F(ViewIndexTest, TheChoiceOfWordsCarriesOverToTheFilesOtherTextFields) {
    DocumentRecord* other = File("W.QZ3");
    Define(other, kName, kFieldData, kFieldText, true);
    AddRecord(other, 1, {{kName, "plum tart"}});
    const auto cancelShowing = [](bool words, std::vector<std::string> rows) {
        // Captured by copy because the returned step runs later, inside Run, when the parameters
        // of cancelShowing no longer exist.
        return [=](shell::Dialog& dialog) {
            EXPECT_EQ(dialog.Item(kViewIndexWords)->value != 0, words);
            EXPECT_EQ(Rows(ListOf(dialog)), rows);
            return kViewIndexCancel;
        };
    };
    Run(kName, {[](shell::Dialog&) { return kViewIndexWords; },
                cancelShowing(true, {"apple", "fig", "pie"})});
    EXPECT_EQ(d_->indexShowsWords, 1);
    // kCode opens showing words without a hit on the choice, because the flag set through kName
    // belongs to the document and not to the field.
    Run(kCode, {cancelShowing(true, {"blue", "red", "sky"})});
    // The second file still has its own flag at 0, so "plum tart" is listed as one value.
    Run(kName, {cancelShowing(false, {"plum+tart"})}, other);
    // Other types hide the choice and leave it as it is.
    Run(kCount, {[](shell::Dialog& dialog) {
            EXPECT_FALSE(dialog.Item(kViewIndexWords)->visible);
            EXPECT_EQ(CountListRows(ListOf(dialog)), 2);
            return kViewIndexCancel;
        }});
    EXPECT_EQ(d_->indexShowsWords, 1);
    EXPECT_EQ(other->indexShowsWords, 0);
}

TEST_F(ViewIndexTest, APastedWordGetsABlankAfterItAndAWholeValueDoesNot) {
    struct Case {
        uint8_t field;
        bool words;
        int32_t row;
        const char* pasted;
    };
    // Rows count from 0 in the sorted list: the words of kName are apple, fig, pie, so row 2 is
    // pie. The numbers sort by value, 3 before 12, so row 1 is 12. The index rows read in lower
    // case while the pasted text has its capitals.
    const Case cases[] = {
        {kName, true, 2, "Pie "},
        {kName, false, 0, "Apple Pie"},
        {kCode, true, 0, "Blue"},  // an existing value is wanted: no blank
        {kCount, false, 1, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Setting the remembered choice directly opens the dialog in the wanted mode, which leaves
        // the script with two turns: select, then paste.
        d_->indexShowsWords = c.words;
        const std::string pasted = Run(c.field, {[&](shell::Dialog& dialog) {
                                                     SelectListRow(ListOf(dialog), c.row, 1);
                                                     return kViewIndexList;
                                                 },
                                                 [](shell::Dialog&) { return kViewIndexPaste; }});
        EXPECT_EQ(pasted, c.pasted);
        EXPECT_EQ(ActiveField().undoKind, 7);
    }
}

TEST_F(ViewIndexTest, PasteStaysOffForAReadOnlyField) {
    // Run is not used here because it activates the field itself, which would undo the editorState
    // set below.
    Activate(d_, kName);
    ActiveField().editorState = 1;
    script_.steps = {[](shell::Dialog& dialog) {
                         // The same kind of selection enables Paste for an editable field, so the
                         // check in the next step depends on the read-only state alone.
                         SelectListRow(ListOf(dialog), 0, 1);
                         return kViewIndexList;
                     },
                     [](shell::Dialog& dialog) {
                         EXPECT_FALSE(dialog.Item(kViewIndexPaste)->enabled);
                         return kViewIndexCancel;
                     }};
    ViewIndexCommand();
    EXPECT_EQ(script_.turns, 2u);
}

TEST_F(ViewIndexTest, ShiftInvertsTheFontChosenForTheIndexLanguage) {
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = kFieldText;
    s.access = 1;
    s.indexFlags = kFieldIndexed;
    // The list holds a font id while the field holds an index into the file's font table; this
    // turns index 3 into the id to compare with.
    const int16_t fieldFont = LoadFileFontTable(d_, 3);
    struct Case {
        uint8_t language;
        bool shift;
        bool fieldFont;
    };
    // Without Shift, 0 and 0x47 give the standard list font, 0x14 and 0x48 the field's font. The
    // two Shift rows take 0 and 0x14 again and expect the opposite.
    const Case cases[] = {{0, false, false},   {0, true, true},     {0x14, false, true},
                          {0x48, false, true}, {0x14, true, false}, {0x47, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.language) << " shift " << c.shift);
        s.indexLanguage = c.language;
        // The language is part of the stored field definition, so the definition is written again
        // for each case before the field is activated.
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kName).data(), &s);
        Activate(d_, kName);
        ActiveField().textFont = 3;
        ActiveField().textSize = 24;
        plat::SetKeyDown(VK_SHIFT, c.shift);
        script_.steps = {[&](shell::Dialog& dialog) {
            ListHandle list = ListOf(dialog);
            EXPECT_EQ(list->fontId, c.fieldFont ? fieldFont : 0);
            // The field's size of 24 shows as 16 in the list; the standard font shows at 10.
            EXPECT_EQ(list->fontSize, c.fieldFont ? 16 : 10);
            return kViewIndexCancel;
        }};
        // The steps are set without Run, so the turn count of the previous case has to be cleared
        // here or the new step would be skipped.
        script_.turns = 0;
        ViewIndexCommand();
        EXPECT_EQ(script_.turns, 1u);
    }
    // The key state lives outside the fixture and would otherwise carry over into later tests.
    plat::SetKeyDown(VK_SHIFT, false);
}

TEST_F(ViewIndexTest, StoppingTheCountClosesTheDialog) {
    // The user holds Escape down while the entries are counted.
    plat::SetKeyDown(VK_ESCAPE, true);
    plat::AdvanceClock(1000);  // the next progress update polls
    const unsigned beeps = plat::MessageBeepCount();
    // No turn is scripted, so the command has to return before the dialog asks for a hit. Run also
    // checks that the field's editor is active again, and the beep count shows that stopping is
    // silent.
    Run(kName, {});
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(plat::MessageBeepCount(), beeps);
}

}  // namespace
