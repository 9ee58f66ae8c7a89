// Value lists as texts: the items of a reader in one text, the
// descriptions of the printed field definitions, and the Edit Value List
// dialog over a shared file.
#include "app/records/value_list_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/files/host_locks.h"
#include "app/records/field_catalog.h"
#include "app/records/file_references.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/responder.h"
#include "record_set_support.h"
#include "value_list_support.h"

namespace {

using namespace recordsettest;
using valuelisttest::SaveValueList;

constexpr uint8_t kName = 1, kNote = 2;

std::string Text(Handle h) {
    return h ? std::string(*h, GetHandleSize(h)) : "<none>";
}
std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}
// A stored definition of a field's values (flags 1, or 3 with the second
// field), in the list's own file or the one the reference names.
std::string FieldDefinition(uint8_t values, uint8_t second = 0, const Key& source = {0}) {
    std::string d(kValueListDefinitionSize, '\0');
    d[1] = char(second ? 3 : 1);
    const Key v = FieldKey(values), s = FieldKey(second);
    std::copy(v.begin(), v.end(), d.begin() + kValuesFieldAt);
    if (second) std::copy(s.begin(), s.end(), d.begin() + kSecondFieldAt);
    std::copy(source.begin(), source.begin() + source[0] + 1, d.begin() + kSourceFileAt);
    return d;
}

class ValueListTextsTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("F.QZ3");
        Define(d_, kName, kFieldData, kFieldText, true);
        // Never indexed: the values field orders the lists.
        DefineNeverIndexed(d_, kNote, kFieldText);
    }
    // The items text of the list: text and count.
    std::pair<std::string, int32_t> Items(const std::string& definition, const std::string& lines,
                                          uint8_t other, uint8_t edit) {
        const auto key = SaveValueList(d_, definition, lines);
        ValueListReader* reader = nullptr;
        EXPECT_EQ(OpenValueList(d_, d_, key.data(), &reader, nullptr, other, edit), 0);
        int32_t count = -1;
        Handle h = ValueListItemsText(nullptr, reader, &count);
        const std::string text = Text(h);
        DisposeHandle(h);
        if (reader && ValueListUsesField(reader) && !other) {
            uint8_t item[256];
            EXPECT_FALSE(StepValueListReader(reader, 1, item, nullptr, nullptr, nullptr, nullptr))
                << "left past its end";
        }
        CloseValueList(reader);
        return {text, count};
    }

    DocumentRecord* d_ = nullptr;
};

TEST_F(ValueListTextsTest, CustomValuesAsOneText) {
    const std::string custom(kValueListDefinitionSize, '\0');
    struct Case {
        std::string lines;
        uint8_t other, edit;
        std::string text;
        int32_t count;
    };
    const Case cases[] = {
        {"X\r", 1, 1, "X\rOther...\rEdit...", 3},
        {"", 1, 0, "Other...", 1},
        {"", 0, 0, "", 0},
        {"A\rB", 0, 1, "A\rB\rEdit...", 3},
        {"A\r\r", 0, 0, "A\r\r", 2},
        // Unconverted and without the field lists' limit of bytes.
        {std::string(30000, 'x'), 0, 0, std::string(30000, 'x'), 1},
        {std::string(1500, '\r'), 0, 0, std::string(1500, '\r'), 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.substr(0, 8));
        EXPECT_EQ(Items(custom, c.lines, c.other, c.edit), std::make_pair(c.text, c.count));
    }
    int32_t count = 5;
    Handle none = ValueListItemsText(nullptr, nullptr, &count);
    EXPECT_EQ(Text(none), "");
    EXPECT_EQ(count, 0);
    DisposeHandle(none);
}

TEST_F(ValueListTextsTest, FieldValuesAsOneTextWithinItsLimits) {
    AddRecord(d_, 1, {{kName, "Pear"}, {kNote, "green\rripe"}});
    AddRecord(d_, 2, {{kName, "apple"}, {kNote, "red"}});
    // A return inside an item becomes a space; "Other..." is an item,
    // "Edit..." never.
    EXPECT_EQ(Items(FieldDefinition(kName, kNote), "", 1, 1),
              std::make_pair(std::string("apple  red\rPear  green ripe\rOther...\r"), 3));

    // 1,500 values: the first 1,024.
    for (uint32_t r = 3; r < 1503; ++r) {
        char value[8];
        std::snprintf(value, sizeof value, "v%04u", r);
        AddRecord(d_, r, {{kName, value}});
    }
    auto [text, count] = Items(FieldDefinition(kName), "", 0, 0);
    EXPECT_EQ(count, 1024);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1024);
    EXPECT_EQ(text.substr(0, 17), "apple\rPear\rv0003\r");
}

TEST_F(ValueListTextsTest, FieldValuesStopBeforePassing24576Bytes) {
    // Items of 251 bytes with their return: 97 fit, a 98th would pass.
    for (uint32_t r = 1; r <= 120; ++r) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%03u", r);
        AddRecord(d_, r, {{kName, prefix + std::string(247, 'q')}});
    }
    const auto [text, count] = Items(FieldDefinition(kName), "", 1, 0);
    EXPECT_EQ(count, 97);
    EXPECT_EQ(text.size(), 97u * 251);
}

TEST_F(ValueListTextsTest, Descriptions) {
    DocumentRecord* other = File("S.QZ3");
    Define(other, kName, kFieldData, kFieldText, true);
    const uint8_t name[] = {4, 'N', 'a', 'm', 'e'};
    for (DocumentRecord* d : {d_, other}) SetFieldName(d, FieldKey(kName).data(), name, false);
    Key inOther(objects::kNameRoom), missing(objects::kNameRoom);
    AddFileReference(d_, &other->spec, inOther.data());
    const FileSpec gone = Spec("Gone.QZ3");
    loopbacktest::CreateDatabase(gone);
    AddFileReference(d_, &gone, missing.data());
    ASSERT_EQ(std::remove(host("Gone.QZ3").c_str()), 0);

    struct Case {
        std::string definition, lines;
        std::string head, field, file, values;
    };
    const std::string untouched = "?";
    const Case cases[] = {
        {std::string(40, '\0'), "a\rb", "Value List (Custom Values):\r", "", "", "a\rb"},
        {FieldDefinition(kName), "", "Value List (By Field): \"^0\"", "Name", "", "<none>"},
        {FieldDefinition(kName, 0, inOther), "", "Value List (By Field): \"^0\" from file \"^1\"",
         "Name", "S.QZ3", "<none>"},
        {FieldDefinition(kName, 0, missing), "", "Value List (By Field): \"^0\" from file \"^1\"",
         "<Field Missing>", "<File Missing>", "<none>"},
        {std::string(39, '\0'), "a", "<Value List Missing>", untouched, untouched, "<none>"},
    };
    // Asked where the missing file went, the user cancels and is told.
    responder.ExpectFile(std::nullopt);
    responder.ExpectAlert(1003, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const auto key = SaveValueList(d_, c.definition, c.lines);
        uint8_t head[256], field[256] = {1, '?'}, file[256] = {1, '?'};
        Handle values = DescribeValueList(d_, key.data(), head, field, file);
        EXPECT_EQ(Text(head), c.head);
        EXPECT_EQ(Text(field), c.field);
        EXPECT_EQ(Text(file), c.file);
        EXPECT_EQ(Text(values), c.values);
        if (values) DisposeHandle(values);
    }
}

// Acts on the Edit Value List dialog: types the text and presses OK or
// Cancel, after running `during` while the dialog is up.
class EditResponder final : public shell::Responder {
  public:
    EditResponder(std::string text, int16_t hit, std::function<void()> during)
        : text_(std::move(text)), hit_(hit), during_(std::move(during)) {}
    int16_t Answer(const shell::AlertRequest& alert) override {
        ADD_FAILURE() << "alert " << alert.id;
        return 1;
    }
    int16_t ItemHit(shell::Dialog& dialog) override {
        ++shown;
        EXPECT_EQ(dialog.id, 5019);
        shownText = dialog.Item(3)->text;
        editOptions = dialog.Item(3)->editOptions;
        dialog.Item(3)->text = text_;
        if (during_) during_();
        return hit_;
    }
    int shown = 0;
    std::string shownText;
    uint16_t editOptions = 0;

  private:
    std::string text_;
    int16_t hit_;
    std::function<void()> during_;
};

TEST_F(ValueListTextsTest, EditValueListStoresUnderTheLockAndKeepsTheFlags) {
    // Flag bit 1 means nothing for custom values; it is kept as stored.
    std::string definition(40, '\0');
    definition[1] = 2;
    const auto key = SaveValueList(d_, definition, "A\rB");
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("F.QZ3", &guest), 0);
    const KeyPath prefixPath = GetNameIndexPrefix(objects::kValueList);
    const uint8_t* prefix = prefixPath.data();

    const auto stored = [&](uint32_t type) {
        Handle h = nullptr;
        int32_t length = 0;
        EXPECT_TRUE(ReadObjectFlavor(d_, objects::kValueList, key.data(), type, &h, &length));
        const std::string text = Text(h);
        DisposeHandle(h);
        return text;
    };
    struct Case {
        int16_t hit;
        std::string values;
    };
    for (const Case& c : {Case{2, "A\rB"}, Case{1, "One\rTwo\r"}}) {
        // While the guest edits, the host's own user cannot take the lock.
        EditResponder editor("One\rTwo\r", c.hit, [&] {
            EXPECT_FALSE(RequestHostLock(d_->workingFile, prefix, kLockUpdate));
        });
        shell::SetResponder(&editor);
        EditValueListDialog(guest, key.data());
        shell::SetResponder(&responder);
        EXPECT_EQ(editor.shown, 1);
        // A box of several lines breaks them with CR LF.
        EXPECT_EQ(editor.shownText, "A\r\nB");
        EXPECT_EQ(editor.editOptions, 3);
        EXPECT_EQ(stored(FourChars("LIST")), c.values) << c.hit;
        EXPECT_EQ(stored(FourChars("VDEF")), definition);
        ASSERT_TRUE(RequestHostLock(d_->workingFile, prefix, kLockUpdate)) << "released";
        ReleaseHostLock(d_->workingFile, prefix);
    }

    // Held by the host's user: the guest is told who holds it.
    ASSERT_TRUE(RequestHostLock(d_->workingFile, prefix, kLockUpdate));
    responder.ExpectAlert(8201, 1);
    EditValueListDialog(guest, key.data());
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].text,
              "Host is modifying these items. You cannot use these items until Host is finished.");
    ReleaseHostLock(d_->workingFile, prefix);
}

TEST_F(ValueListTextsTest, EditValueListLeavesAloneWhatItMayNotEdit) {
    const auto custom = SaveValueList(d_, std::string(40, '\0'), "A");
    const auto fromField = SaveValueList(d_, FieldDefinition(kName), "A");
    const auto unreadable = SaveValueList(d_, std::string(41, '\0'), "A");
    // No dialog comes up (the responder fails an unscripted one).
    EditValueListDialog(d_, fromField.data());
    EditValueListDialog(d_, unreadable.data());
    d_->privileges = uint16_t(~kPrivilegeDesign);
    EditValueListDialog(d_, custom.data());
    d_->privileges = 0xFFFF;
    d_->readOnly = 1;
    EditValueListDialog(d_, custom.data());
    d_->readOnly = 0;
}

}  // namespace
