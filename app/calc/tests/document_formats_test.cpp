// A document's formats at open: the record stored into a new file, the
// question when the file's formats differ from the system's, the record in
// use after the answer and after the system's settings change, the menu
// item added once, a read-only file without a record, the names record,
// and an older file's index languages made uniform.
#include "app/calc/document_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/calc/value_conversions.h"
#include "app/commands/menu_commands.h"
#include "app/docwindow/redraw_calls.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/records/field_definitions.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "field_file_support.h"
#include "loopback_support.h"

namespace {

// Builds a length-prefixed string in one static buffer, so the pointer is good only until the next
// call and two results cannot be held at once. The text must fit in 255 characters, since its
// length is kept in one byte.
const uint8_t* P(const char* s) {
    static uint8_t buffer[256];
    buffer[0] = uint8_t(std::strlen(s));
    std::memcpy(buffer + 1, s, buffer[0]);
    return buffer;
}

// The system's formats come from the locale in QX_LCID and are shared by all open documents, while
// each document carries its own record. The tests make a file on disk, choose a locale, then open
// the file so that the two are compared, and look at the flags, the alerts shown and the record
// that FormatInUse returns.
class DocumentFormatsTest : public apptest::AppTest {
  protected:
    // The system formats outlive a test, so the variable is cleared and the formats are rebuilt
    // from the default before the base class tears down. Otherwise the next test would start under
    // this one's locale.
    void TearDown() override {
        unsetenv("QX_LCID");
        BuildSystemFormats();
        apptest::AppTest::TearDown();
    }
    // Rebuilds the system's formats only; a test with a document already open calls
    // RefreshLocaleFormats afterwards to bring that document up to date.
    void UseLocale(const char* lcid) {
        setenv("QX_LCID", lcid, 1);
        BuildSystemFormats();
    }
    // A new empty file; with a record, the record stored in it.
    FileSpec MakeFile(const std::string& name, const IntlFormatRec* format = nullptr) {
        FileSpec spec = Spec(name);
        FileRecord file{};
        slots::Slot slot = slots::kNoSlot;
        NewSlot(&slot);
        EXPECT_TRUE(CreateFileSlot(slot, &spec, &file));
        GiveEmptyPasswords(slot);
        if (format) {
            uint8_t value[1 + kIntlFormatBytes];
            // The stored value is length-prefixed: the count returned by the writer goes into the
            // first byte and the record itself starts at the second.
            value[0] = uint8_t(WriteIntlFormatRec(format, value + 1));
            SlotPut(slot, KeyPath{2, 13}.data(), value);
        }
        // The file is closed and its slot given back before returning, so the later open starts
        // from what is on disk.
        CloseFileSlot(slot);
        SlotFreeId(slot);
        return spec;
    }
    DocumentRecord* Open(FileSpec spec) {
        DocumentRecord* d = nullptr;
        // EXPECT is used because an ASSERT cannot return from a function with a result; after a
        // failure the pointer may still be null, which callers can test.
        EXPECT_EQ(OpenDocument(&d, nullptr, &spec, kOpenShown, nullptr, kOpenIsDatabase, nullptr,
                               nullptr),
                  0);
        return d;
    }
    // Starts from -1, a value no test expects, so a conversion that stores nothing cannot pass for
    // a correct one.
    static double Number(const char* text, const IntlFormatRec& f) {
        double v = -1;
        TextToNumber(P(text), &v, f);
        return v;
    }
};

TEST_F(DocumentFormatsTest, ANewFileStoresTheSystemRecordAndUsesIt) {
    DocumentRecord* d = Open(MakeFile("NEW.QZ3"));
    ASSERT_NE(d, nullptr);
    uint8_t value[256];
    ASSERT_TRUE(SlotGet(d->workingFile, KeyPath{2, 13}.data(), value));
    // The literal pins the stored length, so a change in the size of the written record fails
    // here.
    EXPECT_EQ(value[0], 50);
    IntlFormatRec stored{};
    ReadIntlFormatRec(value + 1, value[0], &stored);
    EXPECT_EQ(stored.decimalSeparator, SystemFormat().decimalSeparator);
    EXPECT_EQ(stored.keepDateSeparator, 1);  // a document's copy keeps typed separators
    EXPECT_EQ(d->formatFlags, 0u);
    // Addresses are compared because both records hold the same separators here: only identity
    // shows that the document's own copy is in use.
    EXPECT_EQ(&FormatInUse(d), &d->format);
    uint16_t length = 0;
    std::array<uint8_t, 700> names{};
    // The names record can exceed 255 bytes, so its length comes back in a separate 16-bit
    // variable instead of a leading byte.
    ASSERT_TRUE(SlotGetSized(d->workingFile, KeyPath{2, 16}.data(), names, &length));
    EXPECT_EQ(length, kFormatNamesBytes);
    EXPECT_TRUE(responder.shown().empty());
}

TEST_F(DocumentFormatsTest, AnotherDecimalSeparatorAsksOnceAndTheAnswerChoosesTheRecord) {
    CloseDocumentFile(Open(MakeFile("SALES.QZ3")));  // stored under en-US
    UseLocale("0407");
    // The answer has to be queued before the open, because the question is asked inside it.
    responder.ExpectAlert(1123, 1);  // Yes
    DocumentRecord* d = Open(Spec("SALES.QZ3"));
    ASSERT_NE(d, nullptr);
    responder.VerifyDone();
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_NE(responder.shown()[0].text.find("with\r\"SALES.QZ3\" are different"),
              std::string::npos);
    EXPECT_EQ(d->formatFlags, kDocFormatsDiffer | kDocUseSystemFormats);
    EXPECT_EQ(d->formatsQuestionPending, 0);
    // The text gives 1.5 only with a comma as decimal separator, which the German system record
    // has and the file's own does not.
    EXPECT_EQ(Number("1,5", FormatInUse(d)), 1.5);
    // The file's own values are still read with its own record.
    EXPECT_EQ(d->format.decimalSeparator, '.');
    const auto log = RedrawLog(d);
    EXPECT_NE(std::find(log.begin(), log.end(), RedrawCall::kInvalidateContent), log.end());

    // The system's settings change: the document follows, nobody is asked.
    UseLocale("040C");
    RefreshLocaleFormats();
    EXPECT_EQ(FormatInUse(d).thousandsSeparator, ' ');
    // The count is still the one alert from the open, so the refresh added none.
    EXPECT_EQ(responder.shown().size(), 1u);
    CloseDocumentFile(d);

    // The earlier Yes does not carry over to the next open: the question comes again, and No
    // leaves only the flag that the formats differ.
    responder.ExpectAlert(1123, 2);  // No
    d = Open(Spec("SALES.QZ3"));
    responder.VerifyDone();
    EXPECT_EQ(d->formatFlags, kDocFormatsDiffer);
    EXPECT_EQ(FormatInUse(d).decimalSeparator, '.');
    EXPECT_EQ(Number("1.5", FormatInUse(d)), 1.5);
}

TEST_F(DocumentFormatsTest, TheDateSeparatorAloneAsksNothingAndTheMenuItemComesOnce) {
    // The menus are set up before any file is opened, since opening a file with differing formats
    // is what adds the item.
    ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
    MenuHandle format = NewMenu(6, P("Format"));
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(M_InsertMenu(format, 0, 0), noErr);

    IntlFormatRec dashes = SystemFormat();
    dashes.dateSeparator = '-';
    DocumentRecord* a = Open(MakeFile("A.QZ3", &dashes));
    EXPECT_EQ(a->formatFlags, 0u);
    EXPECT_EQ(CountMItems(format), 0);

    IntlFormatRec commas = SystemFormat();
    commas.decimalSeparator = ',';
    SetErrorCapture(true);  // a script running without dialogs
    DocumentRecord* b = Open(MakeFile("B.QZ3", &commas));
    DocumentRecord* c = Open(MakeFile("C.QZ3", &commas));
    // With no dialog possible, the difference is still recorded but the flag for the system's
    // formats stays clear, as after a No.
    EXPECT_EQ(b->formatFlags, kDocFormatsDiffer);
    EXPECT_EQ(c->formatFlags, kDocFormatsDiffer);
    EXPECT_EQ(FormatInUse(b).decimalSeparator, ',');  // kept: nobody was asked
    // The menu item switches the window's file to the system's and back.
    DoMenuCommand(b, kFormatMenu, kUseSystemFormatsItem, true);
    EXPECT_EQ(b->formatFlags, kDocFormatsDiffer | kDocUseSystemFormats);
    EXPECT_EQ(FormatInUse(b).decimalSeparator, '.');
    DoMenuCommand(b, kFormatMenu, kUseSystemFormatsItem, true);
    EXPECT_EQ(FormatInUse(b).decimalSeparator, ',');
    // Two files with differing formats were opened and the item was switched twice, yet the menu
    // holds a single item.
    ASSERT_EQ(CountMItems(format), 1);
    uint8_t item[256];
    GetItem(format, 1, item);
    EXPECT_EQ(std::string(item + 1, item + 1 + item[0]), "&Use System Formats");
    EXPECT_TRUE(responder.shown().empty());
    DisposeShellMenus();
}

TEST_F(DocumentFormatsTest, AReadOnlyFileWithoutARecordKeepsTheSystemCopy) {
    DocumentRecord* d = Open(MakeFile("RO.QZ3"));
    // The open has already stored a record, so it is deleted and the copy in memory blanked; what
    // the checks find afterwards can only come from the reload.
    SlotDelete(d->workingFile, KeyPath{2, 13}.data());
    d->format = IntlFormatRec{};
    d->readOnly = 1;
    EXPECT_EQ(LoadDocumentFormats(d, 1), kNoFormatRecord);
    EXPECT_FALSE(SlotKeyExists(d->workingFile, KeyPath{2, 13}.data()));
    EXPECT_EQ(d->format.decimalSeparator, SystemFormat().decimalSeparator);
    EXPECT_EQ(d->format.keepDateSeparator, 1);
    d->readOnly = 0;
}

TEST_F(DocumentFormatsTest, ANamesRecordOfAnotherSizeCountsAsMissing) {
    DocumentRecord* d = Open(MakeFile("N.QZ3"));
    // Ten bytes instead of kFormatNamesBytes: the load ignores the content, delivers the system's
    // names and writes a full-sized record over this one.
    const uint8_t shortRecord[10] = {0, 3, 1, 'x'};
    ASSERT_TRUE(SlotPutSized(d->workingFile, KeyPath{2, 16}.data(), shortRecord));
    FormatNames names;
    LoadFormatNames(d, &names);
    EXPECT_EQ(names.days, SystemFormatNames().days);
    uint16_t length = 0;
    std::array<uint8_t, 700> stored{};
    SlotGetSized(d->workingFile, KeyPath{2, 16}.data(), stored, &length);
    EXPECT_EQ(length, kFormatNamesBytes);
}

TEST_F(DocumentFormatsTest, AnOlderFilesIndexLanguagesBecomeUniform) {
    // This document is assembled by hand and not opened through OpenDocument, so the definitions
    // can be written before LoadDocumentFormats first sees them.
    DocumentRecord doc;
    doc.spec = Spec("OLD.QZ3");
    ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc));
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    for (const KeyPath& path : {KeyPath{3}, KeyPath{3, 5}, KeyPath{5}})
        SlotOpenLevel(doc.workingFile, path.data(), level);
    SlotFreeId(level);
    // German twice (3 and Swiss 19, one menu item), French twice: the tie
    // goes to German, whose fields take the file's language (English, 0).
    const uint8_t languages[] = {3, 19, 1, 1};
    for (uint8_t n = 1; n <= 4; ++n) {
        // A field key starts with its length: 2, then the bytes 1 and n.
        const uint8_t field[] = {2, 1, n};
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = kFieldText;
        s.indexLanguage = languages[n - 1];
        s.access = 1;
        s.repetitions = 1;
        FD_PutFieldDefinition(SlotEntry(doc.workingFile).handle, field, &s);
    }
    EXPECT_EQ(LoadDocumentFormats(&doc, 1), 0);
    // Languages 3 and 19 count together, giving two against two for language 1; fields 1 and 2
    // become 0, while 3 and 4 keep 1.
    const uint8_t expected[] = {0, 0, 1, 1};
    for (uint8_t n = 1; n <= 4; ++n) {
        const uint8_t field[] = {2, 1, n};
        FieldDefSummary s{};
        GetFieldDefinition(&doc, field, &s);
        EXPECT_EQ(s.indexLanguage, expected[n - 1]) << int(n);
    }
    CloseFileSlot(doc.workingFile);
}

}  // namespace

namespace {

class GuestFormatsTest : public loopbacktest::LoopbackTest {};

// A guest reads the host's record through its main slot: its local scratch
// file holds none, and the host's record must not be overwritten with the
// guest's system record.
TEST_F(GuestFormatsTest, AGuestTakesTheHostsRecordAndLeavesIt) {
    DocumentRecord* host = HostFile("SHARED.QZ3");
    ASSERT_NE(host, nullptr);
    IntlFormatRec commas = host->format;
    commas.decimalSeparator = ',';
    uint8_t value[1 + kIntlFormatBytes];
    value[0] = uint8_t(WriteIntlFormatRec(&commas, value + 1));
    // Only the stored record changes; the host's copy in memory keeps its old separator, so a
    // comma seen by the guest must have been read from the host's file.
    SlotPut(host->workingFile, KeyPath{2, 13}.data(), value);

    responder.ExpectAlert(1123, 2);  // No: the file's own formats
    DocumentRecord* guest = nullptr;
    FileSpec spec = GuestSpec("SHARED.QZ3");
    ASSERT_EQ(OpenDocument(&guest, nullptr, &spec, kOpenShown, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    responder.VerifyDone();
    EXPECT_EQ(guest->format.decimalSeparator, ',');
    EXPECT_EQ(FormatInUse(guest).decimalSeparator, ',');
    uint8_t stored[256];
    // Read again from the host's file after the guest's open, to show that the comma was not
    // replaced by the guest's system record.
    ASSERT_TRUE(SlotGet(host->workingFile, KeyPath{2, 13}.data(), stored));
    IntlFormatRec after{};
    ReadIntlFormatRec(stored + 1, stored[0], &after);
    EXPECT_EQ(after.decimalSeparator, ',');
    // The guest goes first, as it works through the host's open file.
    CloseDocumentFile(guest);
    CloseDocumentFile(host);
}

}  // namespace
