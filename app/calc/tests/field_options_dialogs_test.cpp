// The storage options dialogs and the global options dialog driven by
// scripted item hits: what each leaves in the field's edit record, the
// enabling rules, and the type checks of a global with their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/calc/global_options_dialog.h"
#include "app/calc/language_popup.h"
#include "app/calc/storage_options_dialogs.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/value_accessors.h"
#include "app/support/dialog_items.h"
#include "app/support/languages.h"
#include "app/support/menu_calls.h"
#include "field_dialog_test.h"

namespace {

using namespace edittest;
using apptest::Type;

constexpr int16_t kCalcStorage = 8101, kStorage = 8102, kGlobalOptions = 20640;
// Item numbers belong to one dialog each, so the same number means different things: 6 is the
// do-not-store box in dialog 8101 but the language pop-up in 8102, and 3 to 5 are radio buttons
// and a check box there but the type, the repeat box and its number in 20640. Use a constant only
// with the dialog it was declared for.
enum : int16_t { kOk = 1, kCancel = 2, kOn = 3, kOff = 4, kAutoIndex = 5 };
constexpr int16_t kDoNotStore = 6, kCalcLanguage = 7, kLanguage = 6;
constexpr int16_t kTypePopup = 3, kRepeatBox = 4, kRepeatNumber = 5;
// Alerts of plain named errors and of OK/Cancel questions.
constexpr int16_t kErrorAlert = 1510, kQuestionAlert = 6002;

// Each test queues steps with driver_.Expect, in the order the dialog will ask for hits. A step
// first checks the controls as the previous hit left them, then returns the next item to hit, so
// the effect of a hit is visible only in the step after it.
class FieldOptionsDialogTest : public FieldDialogTest {
  protected:
    // Static, so that the steps written as lambdas without a capture can call it. The text in what
    // tells apart failures that would otherwise all point at this one line.
    static void Expect(bool on, int16_t item, const char* what) {
        EXPECT_EQ(IsItemEnabled(item), on) << what;
    }
};

// Follows one field through checking and clearing the do-not-store box, then runs the dialog a
// second time on the record the first run left.
TEST_F(FieldOptionsDialogTest, DoNotStoreForcesIndexingOffUntilCleared) {
    Define(d_, kStamp, kFieldStoredCalc, kFieldText, true);
    FieldEditRecord r = Record(kStamp);
    driver_.Expect(kCalcStorage, [](shell::Dialog&) {
        EXPECT_EQ(GetRadioGroup(kOn, kOff), kOn);
        EXPECT_FALSE(GetCheckBox(kDoNotStore));
        Expect(true, kCalcLanguage, "a Text result chooses its language");
        Expect(false, kAutoIndex, "indexing on");
        return kDoNotStore;
    });
    // The hit on the box has moved the radio group from on to off and disabled every indexing
    // control, as an unstored result has nothing to index. Hitting the box again leads to the next
    // step.
    driver_.Expect(kCalcStorage, [](shell::Dialog&) {
        EXPECT_EQ(GetRadioGroup(kOn, kOff), kOff);
        Expect(false, kOn, "unstored");
        Expect(false, kOff, "unstored");
        Expect(false, kAutoIndex, "unstored");
        return kDoNotStore;
    });
    // Clearing the box enables the controls again but does not bring the old choice back: indexing
    // stays off, and the automatic box can now be used.
    driver_.Expect(kCalcStorage, [](shell::Dialog&) {
        Expect(true, kOn, "stored again");
        Expect(true, kAutoIndex, "stored, indexing off");
        // The flag is the reverse of the box. This single hit unchecks automatic indexing, and OK
        // then stores kFieldNoIndexOnDemand.
        return kAutoIndex;
    });
    driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kOk; });
    ASSERT_TRUE(RunCalcStorageDialog(&r, false));
    EXPECT_EQ(r.definition.fieldClass, kFieldStoredCalc);
    EXPECT_EQ(r.definition.indexFlags, kFieldNoIndexOnDemand) << "off, no automatic indexing";

    // Checked on OK: unstored, not indexed.
    driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kDoNotStore; });
    driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kOk; });
    ASSERT_TRUE(RunCalcStorageDialog(&r, false));
    EXPECT_EQ(r.definition.fieldClass, kFieldUnstoredCalc);
    // Only the indexed bit is tested, so the no-automatic-indexing flag left by the first run may
    // stay or go without failing the test.
    EXPECT_EQ(r.definition.indexFlags & kFieldIndexed, 0);
}

// The second argument of RunCalcStorageDialog says that the calculation must stay unstored. It is
// true in the first run, where clearing the box is refused, and false in the second, where the
// same hit raises no alert.
TEST_F(FieldOptionsDialogTest, MustBeUnstoredRefusesToStoreAndCancelChangesNothing) {
    FieldEditRecord r = Record(kStamp);
    r.definition.fieldClass = kFieldUnstoredCalc;  // as the caller leaves it
    r.definition.indexFlags = 0;
    // The alert has to be queued before the dialog runs, because it comes up while the first hit
    // is being handled.
    responder.ExpectAlert(kErrorAlert, 1);
    driver_.Expect(kCalcStorage, [](shell::Dialog&) {
        EXPECT_TRUE(GetCheckBox(kDoNotStore));
        return kDoNotStore;
    });
    driver_.Expect(kCalcStorage, [](shell::Dialog&) {
        EXPECT_TRUE(GetCheckBox(kDoNotStore)) << "checked again after 3118";
        Expect(false, kOn, "still unstored");
        return kOk;
    });
    ASSERT_TRUE(RunCalcStorageDialog(&r, true));
    EXPECT_EQ(r.definition.fieldClass, kFieldUnstoredCalc);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_NE(responder.shown()[0].text.find("\"F\" cannot be stored"), std::string::npos)
        << responder.shown()[0].text;

    // A copy is needed, since r itself is what the dialog edits. The run below stores the field
    // and turns indexing on before Cancel, so both compared values would differ if anything leaked
    // through.
    const FieldDefSummary before = r.definition;
    driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kDoNotStore; });
    driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kOn; });
    // Cancel makes the dialog return false, which is how a caller tells it from an OK that changed
    // nothing.
    driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kCancel; });
    EXPECT_FALSE(RunCalcStorageDialog(&r, false));
    EXPECT_EQ(r.definition.fieldClass, before.fieldClass);
    EXPECT_EQ(r.definition.indexFlags, before.indexFlags);
}

TEST_F(FieldOptionsDialogTest, CalculationLanguageFollowsTheResultType) {
    // Pick two languages offered by separate menu items.
    uint8_t other = 0;
    const uint8_t fallback = DefaultIndexLanguage();
    // Zero doubles as "none found yet", so language 0 is passed over even if it qualifies, and the
    // assertion after the loop stops the test when no second language exists. Two languages on one
    // menu item would not do, as the pop-up could not show which was chosen.
    for (uint8_t l = 0; l < 60 && other == 0; ++l)
        if (IsLanguageOffered(l) && LanguageMenuItem(l) != LanguageMenuItem(fallback)) other = l;
    ASSERT_NE(other, 0);
    d_->format.language = other;

    // A Number result: the pop-up is off and OK stores the document's language.
    Define(d_, kStamp, kFieldStoredCalc, kFieldNumber);
    FieldEditRecord r = Record(kStamp);
    // The record gets a language different from the document's, so that the pop-up's value and the
    // stored result show which of the two was used.
    r.definition.indexLanguage = fallback;
    driver_.Expect(kCalcStorage, [&](shell::Dialog&) {
        Expect(false, kCalcLanguage, "a Number result");
        EXPECT_EQ(GetPopupValue(kCalcLanguage), LanguageMenuItem(other));
        return kOk;
    });
    ASSERT_TRUE(RunCalcStorageDialog(&r, false));
    EXPECT_EQ(r.definition.indexLanguage, other);

    // A Text result shows its own language; the item chosen is stored,
    // the document's own value when it is the document's language.
    r.definition.type = kFieldText;
    r.definition.indexLanguage = fallback;
    driver_.Expect(kCalcStorage, [&](shell::Dialog&) {
        Expect(true, kCalcLanguage, "a Text result");
        EXPECT_EQ(GetPopupValue(kCalcLanguage), LanguageMenuItem(fallback));
        SetPopupValue(kCalcLanguage, LanguageMenuItem(other));
        return kOk;
    });
    ASSERT_TRUE(RunCalcStorageDialog(&r, false));
    EXPECT_EQ(r.definition.indexLanguage, other);
    driver_.Expect(kCalcStorage, [&](shell::Dialog&) {
        SetPopupValue(kCalcLanguage, LanguageMenuItem(fallback));
        return kOk;
    });
    ASSERT_TRUE(RunCalcStorageDialog(&r, false));
    // The pop-up gives back a menu item, not a language number, so the check is that the stored
    // language belongs to the chosen item, not that the numbers are equal.
    EXPECT_EQ(LanguageMenuItem(r.definition.indexLanguage), LanguageMenuItem(fallback));
}

// With the second argument true, OK on a field whose index was turned off asks a question first.
// Button 2 returns to the dialog and button 1 accepts.
TEST_F(FieldOptionsDialogTest, UniqueFieldAsksBeforeLosingItsIndex) {
    FieldEditRecord r = Record(kName);  // indexed Text
    ASSERT_EQ(r.definition.indexFlags, kFieldIndexed);
    const uint8_t language = r.definition.indexLanguage;
    // Cancel in the question: the dialog stays open with the old values.
    responder.ExpectAlert(kQuestionAlert, 2);
    // Answers are used in the order they are queued: the first OK meets button 2, the second OK
    // meets button 1.
    responder.ExpectAlert(kQuestionAlert, 1);
    driver_.Expect(kStorage, [](shell::Dialog&) {
        Expect(true, kLanguage, "a Text field");
        return kOff;
    });
    driver_.Expect(kStorage, [](shell::Dialog&) { return kAutoIndex; });
    driver_.Expect(kStorage, [](shell::Dialog&) { return kOk; });
    // Declining puts the record back but leaves the controls as the user set them. That is why a
    // plain OK here asks the same question again and, once accepted, stores indexing as off.
    driver_.Expect(kStorage, [&](shell::Dialog&) {
        EXPECT_EQ(r.definition.indexFlags, kFieldIndexed) << "old flags back";
        EXPECT_EQ(r.definition.indexLanguage, language);
        return kOk;
    });
    ASSERT_TRUE(RunStorageOptionsDialog(&r, true));
    EXPECT_EQ(r.definition.indexFlags, kFieldNoIndexOnDemand);
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_NE(responder.shown()[0].text.find("\"F\" cannot be indexed"), std::string::npos);

    // Without value checks nothing is asked; a Number field keeps its language.
    FieldEditRecord n = Record(kNumber);
    driver_.Expect(kStorage, [](shell::Dialog&) {
        Expect(false, kLanguage, "a Number field");
        return kOff;
    });
    driver_.Expect(kStorage, [](shell::Dialog&) { return kOk; });
    ASSERT_TRUE(RunStorageOptionsDialog(&n, false));
    // Zero rather than kFieldNoIndexOnDemand, because this run turned indexing off without
    // touching the automatic box.
    EXPECT_EQ(n.definition.indexFlags, 0);
    // Still the two alerts of the first run, so the second run showed none.
    EXPECT_EQ(responder.shown().size(), 2u);
}

// The document holds the stored class and type, the edit record holds the new ones, and
// CheckGlobalTypeChange compares the two. Each row sets up one such pair, with or without another
// definition that depends on the field.
TEST_F(FieldOptionsDialogTest, GlobalTypeChangesAskOrRefuse) {
    constexpr uint8_t kUser = 20, kLink = 30;
    struct Case {
        const char* what;
        uint8_t storedClass, storedType, newType;
        char use;  // 'f' a summary of it, 'r' a relationship matching on it
        // The code is the function's result, and 0 means go on, also after a question answered
        // with button 1. A declined question gives 3202 for a change to Time but 3204 for a change
        // to Container, while a refusal gives 3057 for a summary and 3059 for a match field.
        int16_t alert, button, code;
    } cases[] = {
        {"number to text", kFieldGlobal, kFieldNumber, kFieldText, 0, 0, 0, 0},
        {"same type", kFieldGlobal, kFieldText, kFieldText, 'r', 0, 0, 0},
        {"text to number, go on", kFieldGlobal, kFieldText, kFieldNumber, 0, kQuestionAlert, 1, 0},
        {"text to time, cancel", kFieldGlobal, kFieldText, kFieldTime, 0, kQuestionAlert, 2, 3202},
        {"text to date, used", kFieldGlobal, kFieldText, kFieldDate, 'f', kErrorAlert, 1, 3057},
        {"number to container", kFieldGlobal, kFieldNumber, kFieldContainer, 0, kQuestionAlert, 2,
         3204},
        {"text to container, match", kFieldGlobal, kFieldText, kFieldContainer, 'r', kErrorAlert, 1,
         3059},
        {"time to date, used", kFieldGlobal, kFieldTime, kFieldDate, 'f', kErrorAlert, 1, 3057},
        {"time to date, unused", kFieldGlobal, kFieldTime, kFieldDate, 0, 0, 0, 0},
        {"container to text", kFieldGlobal, kFieldContainer, kFieldText, 0, kQuestionAlert, 1, 0},
        {"container to number, used", kFieldGlobal, kFieldContainer, kFieldNumber, 'f', kErrorAlert,
         1, 3057},
        {"data becomes a container global, match", kFieldData, kFieldText, kFieldContainer, 'r',
         kErrorAlert, 1, 3059},
        {"data becomes a text global, used", kFieldData, kFieldNumber, kFieldText, 'f', kErrorAlert,
         1, 3057},
        {"data becomes a number global", kFieldData, kFieldText, kFieldNumber, 'f', 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Define(d_, kNumber, c.storedClass, c.storedType);
        // All rows share one document. Making the user field plain Text data again keeps a summary
        // from an earlier row from counting as a use in this one.
        Define(d_, kUser, kFieldData, kFieldText);
        if (c.use == 'f') {
            Define(d_, kUser, kFieldSummary, kFieldNumber);
            SummaryRecord record{.kind = field_options::kSummaryTotal};
            std::copy_n(FieldKey(kNumber).data(), 3, record.field.begin());
            PutFieldRecord5(d_, FieldKey(kUser).data(), record);
        }
        // The relationship is rewritten in every row, and matches on kName when the row does not
        // want a match. Skipping the call instead would leave the link of an earlier 'r' row in
        // force.
        Relate(d_, kLink, c.use == 'r' ? kNumber : kName, kMatch);
        FieldEditRecord r = Record(kNumber);
        r.definition.fieldClass = kFieldGlobal;
        r.definition.type = c.newType;
        // The list of shown alerts grows over the whole test, so each row measures the growth: one
        // more if it expects an alert, none otherwise.
        const size_t before = responder.shown().size();
        if (c.alert) responder.ExpectAlert(c.alert, c.button);
        EXPECT_EQ(CheckGlobalTypeChange(&r), c.code);
        EXPECT_EQ(responder.shown().size(), before + (c.alert ? 1 : 0));
        // Checked inside the loop, so that an alert which was queued but not shown is reported
        // under its own row and cannot answer for the next one.
        responder.VerifyDone();
    }
}

TEST_F(FieldOptionsDialogTest, GlobalOptionsStoreTypeAndClampedRepetitions) {
    // The same type and repetitions: true without a message.
    FieldEditRecord r = Record(kGlobal);
    driver_.Expect(kGlobalOptions, [](shell::Dialog&) {
        // The pop-up's value is compared with the field type directly, so its items must stay
        // numbered like the types.
        EXPECT_EQ(GetPopupValue(kTypePopup), kFieldText);
        EXPECT_FALSE(GetCheckBox(kRepeatBox));
        Expect(false, kRepeatNumber, "not repeating");
        return kOk;
    });
    ASSERT_TRUE(RunGlobalOptionsDialog(&r));
    EXPECT_EQ(r.definition.type, kFieldText);
    EXPECT_EQ(r.definition.options1 & field_options::kRepeating, 0);
    EXPECT_TRUE(responder.shown().empty());

    // Repetitions typed beyond the range are clamped; the type is chosen.
    struct Case {
        const char* typed;
        // Stored counts run from 2 to 1000: "1" is raised to 2, "5000" is lowered to 1000, and
        // text without a number, such as "x", also ends as 2. Spaces around a number are ignored.
        uint16_t stored;
    } cases[] = {{"0", 2}, {"1", 2}, {"5000", 1000}, {" 12 ", 12}, {"x", 2}, {"-4", 4}};  // a number box takes no minus sign
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FieldEditRecord g = Record(kGlobal);
        driver_.Expect(kGlobalOptions, [](shell::Dialog&) { return kRepeatBox; });
        driver_.Expect(kGlobalOptions, [&](shell::Dialog& d) {
            Expect(true, kRepeatNumber, "repeating");
            EXPECT_EQ(d.Item(kRepeatNumber)->text, "2");
            Type(d, kRepeatNumber, c.typed);
            // This is the type the field already has, so OK raises no question and the row tests
            // the repetitions alone.
            SetPopupValue(kTypePopup, kFieldText);
            return kOk;
        });
        ASSERT_TRUE(RunGlobalOptionsDialog(&g));
        EXPECT_NE(g.definition.options1 & field_options::kRepeating, 0);
        EXPECT_EQ(g.definition.repetitions, c.stored);
    }

    // Declining the question keeps the dialog open; Cancel then changes nothing.
    FieldEditRecord t = Record(kGlobal);
    responder.ExpectAlert(kQuestionAlert, 2);
    driver_.Expect(kGlobalOptions, [](shell::Dialog&) {
        SetPopupValue(kTypePopup, kFieldNumber);
        return kOk;
    });
    // This step is reached only if the declined question left the dialog open.
    driver_.Expect(kGlobalOptions, [](shell::Dialog&) { return kCancel; });
    EXPECT_FALSE(RunGlobalOptionsDialog(&t));
    EXPECT_EQ(t.definition.type, kFieldText) << "the refused type is not left behind";
}

}  // namespace
