// Files of the previous generation, written here from the old block
// format and the old records' layouts (docs/FILE_FORMAT.md), opened and
// converted: the names of both files, the converted records, the rewritten
// formulas, and every failure leaving the old file as it was.
#include "app/files/convert_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/file_errors.h"
#include "app/files/open_files.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/value_accessors.h"
#include "app/recover/convert_records.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"
#include "app/support/errors.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "toolbox/memory.h"
#include "tree_files.h"
#include "win/files.h"

namespace {

using namespace catalog;
using treefiles::ByteVec;
using treefiles::Path;
using treefiles::operator+;

// ---- Formula text ---------------------------------------------------------------------------

TEST(OldFormulaTest, FunctionsAreRenamedAndArgumentsReordered) {
    const struct {
        const char* old;
        char separator;
        uint8_t order;
        const char* now;
    } cases[] = {
        {"STDEV(a)", ',', kDateOrderMDY, "STDEVP(a)"},
        {"stdev (a) + XSTDEV(b)", ',', kDateOrderMDY, "STDEVP (a) + XSTDEV(b)"},
        {"1+STDEV(a)", ',', kDateOrderMDY, "1+STDEVP(a)"},
        {"STDEVP(a)", ',', kDateOrderMDY, "STDEVP(a)"},
        {"SUMMARY(s, t)", ',', kDateOrderMDY, "GETSUMMARY(s, t)"},
        {"POSITION(t, \"x\", 1)", ',', kDateOrderMDY, "POSITION(t, \"x\", 1, 1)"},
        {"POSITION(t; \"x\"; 1)", ';', kDateOrderMDY, "POSITION(t; \"x\"; 1; 1)"},
        {"NPV(a, b, 0.1)", ',', kDateOrderMDY, "NPV(0.1, a, b)"},
        {"NPV(f(1, 2), 0.1)", ',', kDateOrderMDY, "NPV(0.1, f(1, 2))"},
        {"DATE(d, m, y)", ',', kDateOrderDMY, "DATE(m, d, y)"},
        {"DATE(y, m, d)", ',', kDateOrderYMD, "DATE(m, d, y)"},
        {"DATE(m, d, y)", ',', kDateOrderMDY, "DATE(m, d, y)"},
        {"DATE(DATE(1, 2, 3), \"(,\", 5)", ',', kDateOrderDMY, "DATE(\"(,\", DATE(2, 1, 3), 5)"},
        {"\"STDEV(a)\" & NPV(\"a,b\", 2)", ',', kDateOrderMDY, "\"STDEV(a)\" & NPV(2, \"a,b\")"},
        {"STDEV(", ',', kDateOrderMDY, "STDEVP("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old);
        bool renamed = true;
        EXPECT_EQ(RewriteOldFormula(c.old, c.separator, c.order, &renamed), c.now);
        EXPECT_EQ(renamed, std::string(c.old).find("SUMMARY") != std::string::npos);
    }
}

// ---- Names ----------------------------------------------------------------------------------

std::array<uint8_t, 256> P(const std::string& s) {
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}
std::string S(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST(ConvertedNamesTest, ExtensionsAndWin32sNames) {
    const struct {
        const char* name;
        const char* converted;
    } extensions[] = {{"Shop.qx", "Shop.qz3"}, {"SHOP.QX", "SHOP.QZ3"},  {"a.Qx", "a.Qz3"},
                      {".qx", ".qx"},          {"Shop.qz3", "Shop.qz3"}, {"Shopqx", "Shopqx"}};
    for (const auto& c : extensions) {
        auto name = P(c.name);
        ConvertFileExtension(name.data());
        EXPECT_EQ(S(name.data()), c.converted);
        Handle h = nullptr;
        ASSERT_EQ(MemNewHandle(&h, uint32_t(std::strlen(c.name)), 0), 0);
        std::memcpy(*h, c.name, std::strlen(c.name));
        ConvertFileExtensionHandle(h);
        uint32_t size = 0;
        MemGetHandleSize(h, &size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(*h), size), c.converted);
        MemDisposeHandle(h);
    }
    for (const char* refused : {"My Shop", "a:b", "x|y", "q\"", ""}) {
        EXPECT_EQ(IsValidConvertedName(P(refused).data(), true), refused[0] == 0) << refused;
        EXPECT_TRUE(IsValidConvertedName(P(refused).data(), false)) << refused;
    }
    EXPECT_TRUE(IsValidConvertedName(P("SHOP_OLD.QX").data(), true));
}

// ---- Old files ----------------------------------------------------------------------------

ByteVec B(const std::string& s) {
    return ByteVec(s.begin(), s.end());
}
ByteVec Counted(const std::string& s) {
    return ByteVec{uint8_t(s.size())} + B(s);
}

// An old file: values by path, written as 512-byte blocks.
struct OldTree {
    std::map<Path, ByteVec> values;

    void Put(Path path, ByteVec value) { values[std::move(path)] = std::move(value); }
    ByteVec Bytes() const {
        using namespace treefiles;
        Stream s{VersionRecord('2')};
        Path open;
        for (const auto& [path, value] : values) {
            const Path levels(path.begin(), path.end() - 1);
            size_t shared = 0;
            while (shared < open.size() && shared < levels.size() && open[shared] == levels[shared])
                ++shared;
            for (size_t c = shared; c < open.size(); ++c) s.push_back(Close());
            for (size_t o = shared; o < levels.size(); ++o) s.push_back(Open(levels[o]));
            open = levels;
            s.push_back(Value(path.back(), value));
        }
        for (size_t c = 0; c <= open.size(); ++c) s.push_back(Close());
        return OldFile(Pack(s, 502));
    }
};

constexpr uint8_t kText = 0, kNumber = 1, kCalcNumber = 6, kCalcDate = 7, kSumNumber = 10;

Path FieldPath(uint8_t field, uint8_t kind) {
    return {{top::kFields}, {fields::kDefinitions}, {field}, {kind}};
}

// An old file reference: the name at 6 and, with a folder, the folder at
// the first even offset after it.
ByteVec OldReference(const std::string& name, const std::string& folder) {
    ByteVec r(134, 0);
    r[5] = folder.empty() ? 0 : 1;
    const ByteVec n = Counted(name);
    std::copy(n.begin(), n.end(), r.begin() + 6);
    size_t at = 6 + n.size();
    at += at & 1;
    const ByteVec f = Counted(folder);
    std::copy(f.begin(), f.end(), r.begin() + long(at));
    return r;
}

// An old lookup: copying field copied where here matches there in file.
ByteVec OldLookup(uint8_t copied, uint8_t here, uint8_t there, const std::string& file,
                  const std::string& folder) {
    ByteVec r(222, 0);
    r[1] = 1;
    r[2] = 1, r[3] = copied;
    r[9] = 1, r[10] = here;
    r[16] = 1, r[17] = there;
    const ByteVec n = Counted(file);
    std::copy(n.begin(), n.end(), r.begin() + 23);
    const ByteVec ref = OldReference(file, folder);
    std::copy(ref.begin(), ref.end(), r.begin() + 88);
    return r;
}

struct OldField {
    uint8_t id;
    std::string name;
    uint8_t code;
};

// A shop's file: fields, a formula, a value list, lookups, a format
// record, settings and orders.
OldTree ShopFile() {
    OldTree f;
    f.Put({{top::kDocument}, {document::kMadeBy}}, B("Pro 2.0"));
    const OldField fieldList[] = {{1, "Item", kText},         {2, "Price", kNumber},
                                  {3, "Spread", kCalcNumber}, {4, "Due", kCalcDate},
                                  {5, "Total", kSumNumber},   {6, "Maker", kText},
                                  {7, "Supplier", kText},     {8, "Importer", kText}};
    for (const OldField& fd : fieldList) {
        f.Put(FieldPath(fd.id, 1), Counted(fd.name));
        f.Put(FieldPath(fd.id, 2), ByteVec{0, fd.code});
    }
    f.Put(FieldPath(3, 5), B("STDEV(Price) + NPV(Price, 0.1)"));
    f.Put(FieldPath(4, 5), B("DATE(1, 2, 1995)"));
    // A total of Price.
    f.Put(FieldPath(5, 5), ByteVec{0, 0, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0});
    // Entry options of Item: a value list of its own; "repetitions" 1.
    f.Put(FieldPath(1, 7), ByteVec{0, 0, 0x00, 0x08, 0, 1, 0, 1, 0, 1});
    f.Put(FieldPath(1, 9), B("Apple\rPear"));
    // Lookups: into the file itself, and into two files of one name.
    for (uint8_t id : {uint8_t(6), uint8_t(7), uint8_t(8)}) {
        f.Put(FieldPath(id, 7), ByteVec{0, 0, 0x00, 0x04, 0, 0, 0, 0, 0, 1});
        const std::string file = id == 6 ? "SHOP.QX" : "STOCK.QX";
        // The two STOCK lookups match on different fields: two relationships.
        f.Put(FieldPath(id, 8), OldLookup(1, id == 8 ? 2 : 1, 1, file, ""));
    }
    // The format record: day-month-year, the 24-hour suffix twice.
    ByteVec format(50, 0);
    format[0] = 49, format[1] = 0, format[2] = ',', format[3] = ',', format[4] = '.';
    format[5] = kDateOrderDMY, format[6] = '.', format[7] = ':';
    const ByteVec uhr = Counted(" Uhr Uhr");
    std::copy(uhr.begin(), uhr.end(), format.begin() + 20);
    f.Put({{top::kDocument}, {document::kFormats}}, format);
    // Settings: import code 1, export code 1.
    f.Put({{top::kDocument}, {9}}, ByteVec{1, 1, 0, 0, 1, 0, 0});
    // Import order: three entries, the second without its record.
    f.Put({{top::kImportOrder}, {1}, {1}}, ByteVec{7});
    f.Put({{top::kImportOrder}, {2}, {2}}, ByteVec{8});
    f.Put({{top::kImportOrder}, {3}, {1}}, ByteVec{9});
    f.Put({{top::kImportOrder}, {5}, {1}}, ByteVec{10});
    return f;
}

class ConvertFilesTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        SetErrorReportHookForTest([](int16_t code) { Reported().push_back(code); });
        Reported().clear();
        responder.AnswerUnexpectedAlerts();
    }
    void TearDown() override {
        SetErrorReportHookForTest(nullptr);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        AppTest::TearDown();
    }
    static std::vector<int16_t>& Reported() {
        static std::vector<int16_t> codes;
        return codes;
    }
    void Write(const std::string& name, const OldTree& file) {
        const ByteVec bytes = file.Bytes();
        std::ofstream(host(name), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ByteVec Read(const std::string& name) {
        std::ifstream in(host(name), std::ios::binary);
        return ByteVec(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(host("")))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    DocumentRecord* Open(const std::string& name, int16_t* error) {
        FileSpec spec = Spec(name);
        return OpenFileFromSpec(&spec, nullptr, kOpenHidden, nullptr, error);
    }
    // Dialog 1511 answered with OK as it starts, then the save dialog.
    void AnswerConversion(const std::string& newName, bool toggleRename = false) {
        if (toggleRename) responder.ExpectDialog(1511, {}, 5);
        responder.ExpectDialog(1511, {}, 1);
        responder.ExpectFile(Spec(newName));
    }
    std::string Stored(slots::Slot s, const KeyPath& key) {
        uint8_t value[256];
        return SlotGet(s, key.data(), value) ? S(value) : "<none>";
    }
    std::string Long(slots::Slot s, const KeyPath& key) {
        Handle h = nullptr;
        int32_t length = 0;
        if (!SlotBigGet(s, key.data(), &h, &length)) return "<none>";
        std::string text(reinterpret_cast<const char*>(*h), size_t(length));
        MemDisposeHandle(h);
        return text;
    }
};

KeyPath FieldKey(uint8_t field, uint8_t kind) {
    return KeyPath{top::kFields, fields::kDefinitions, field, kind};
}

TEST_F(ConvertFilesTest, AnOldFileIsConvertedIntoANewFileAndTheOldOneRenamed) {
    Write("SHOP.QX", ShopFile());
    const ByteVec before = Read("SHOP.QX");
    AnswerConversion("SHOP.QZ3");
    int16_t error = -99;
    DocumentRecord* d = Open("SHOP.QX", &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(responder.fileRequests().size(), 1u);
    EXPECT_EQ(responder.fileRequests()[0].proposedName, "SHOP.QZ3");
    EXPECT_EQ(responder.fileRequests()[0].prompt, "Name converted file:");
    EXPECT_EQ(S(FileSpecName(&d->spec)), "SHOP.QZ3");
    // The old file keeps its bytes under its new name.
    const auto names = Listing();
    EXPECT_EQ(std::count(names.begin(), names.end(), "SHOP.QX"), 0);
    bool kept = false;
    for (const std::string& n : names)
        if (n != "SHOP.QZ3" && Read(n) == before) kept = true;
    EXPECT_TRUE(kept);

    const slots::Slot f = d->workingFile;
    EXPECT_EQ(Stored(f, KeyPath{top::kDocument, document::kNewestOpener}), "Pro 3.0 - 4.0");
    EXPECT_TRUE(SlotKeyExists(f, KeyPath{std::array<uint8_t, 4>{3, 2, 0xFF, 0xFE}}.data()));
    // Definitions by the old type codes, names indexed.
    const struct {
        uint8_t field, fieldClass, type;
        const char* name;
    } defs[] = {{1, kFieldData, kFieldText, "ITEM"},
                {3, kFieldStoredCalc, kFieldNumber, "SPREAD"},
                {4, kFieldStoredCalc, kFieldDate, "DUE"},
                {5, kFieldSummary, kFieldNumber, "TOTAL"}};
    for (const auto& c : defs) {
        SCOPED_TRACE(c.name);
        uint8_t stored[256];
        ASSERT_TRUE(SlotGet(f, FieldKey(c.field, field::kDefinition).data(), stored));
        FieldDefSummary def{};
        ReadFieldDefSummary(stored + 1, &def);
        EXPECT_EQ(def.fieldClass, c.fieldClass);
        EXPECT_EQ(def.type, c.type);
        EXPECT_EQ(Stored(f, KeyPath{top::kFields, fields::kNames, c.name}),
                  std::string{"\x01"} + char(c.field));
    }
    // Formulas in the current language, DATE by the file's own order.
    EXPECT_NE(Long(f, FieldKey(3, field::kFormula)).find("STDEVP"), std::string::npos);
    EXPECT_TRUE(SlotKeyExists(f, FieldKey(3, field::kCode).data()));
    EXPECT_NE(Long(f, FieldKey(4, field::kFormula)).find("2"), std::string::npos);
    // The format record: the suffix once, the marker byte.
    EXPECT_EQ(d->format.length, 0x31);
    EXPECT_EQ(S(d->format.hour24Suffix), " Uhr");
    EXPECT_EQ(d->format.keepDateSeparator, 1);
    // The value list of Item became a named list, named after the field.
    uint8_t listKey[256];
    EXPECT_TRUE(FindObjectLevel(f, objects::kValueList, P("Item List").data(), listKey));
    EXPECT_FALSE(SlotKeyExists(f, FieldKey(1, 9).data()));
    // Lookups: one relationship to the file itself (empty reference), and
    // two into files called STOCK, told apart by " 2".
    uint8_t relation[256];
    EXPECT_TRUE(FindObjectLevel(f, objects::kRelationship, P("SHOP.QX").data(), relation));
    EXPECT_TRUE(FindObjectLevel(f, objects::kRelationship, P("STOCK.QX").data(), relation));
    EXPECT_TRUE(FindObjectLevel(f, objects::kRelationship, P("STOCK.QX 2").data(), relation));
    // One file reference: the lookup into the file itself needs none.
    WorkSlot references;
    ASSERT_TRUE(
        SlotFindLevel(f, KeyPath{top::kFileReferences, kind::kItems}.data(), references.slot));
    uint8_t reference[kReturnedKeyRoom + 1] = {};
    int count = 0;
    while (SlotNextKey(references.slot, reference)) ++count;
    EXPECT_EQ(count, 1);
    // The import order: the entry without its record dropped, the rest
    // renumbered 1, 2, 3 in key order.
    EXPECT_EQ(Stored(f, KeyPath{top::kImportOrder, KeySegment::Serial(1)}),
              std::string("\x07\x01\x01", 3));
    EXPECT_EQ(Stored(f, KeyPath{top::kImportOrder, KeySegment::Serial(2)}),
              std::string("\x09\x01\x03", 3));
    EXPECT_EQ(Stored(f, KeyPath{top::kImportOrder, KeySegment::Serial(3)}),
              std::string("\x0A\x01\x05", 3));
    EXPECT_EQ(Stored(f, KeyPath{top::kImportOrder, KeySegment::Serial(4)}), "<none>");
    // Settings: old import code 1 is the program's own format.
    ImportFormat import;
    ASSERT_TRUE(GetImportFormatSetting(f, &import));
    EXPECT_EQ(std::string(import.format.begin(), import.format.end()), "QXPR");
    EXPECT_EQ(import.flag, 1);
    EXPECT_EQ(OldImportFormatCode(1), FourChars("QXPR"));
    EXPECT_EQ(OldExportFormatCode(1), FourChars("COMS"));
    EXPECT_TRUE(SlotVerify(f));
    EXPECT_TRUE(Reported().empty());
}

TEST_F(ConvertFilesTest, TheSameFileGivesTheSameDatesUnderEverySystemDateOrder) {
    std::vector<std::string> formulas;
    int n = 0;
    for (uint8_t order : {kDateOrderMDY, kDateOrderDMY, kDateOrderYMD}) {
        SystemFormat().dateOrder = order;
        const std::string name = "D" + std::to_string(++n) + ".QX";
        Write(name, ShopFile());
        AnswerConversion("D" + std::to_string(n) + ".QZ3");
        int16_t error = -99;
        DocumentRecord* d = Open(name, &error);
        ASSERT_NE(d, nullptr) << error;
        formulas.push_back(Long(d->workingFile, FieldKey(4, field::kFormula)));
        CloseDocumentFile(d);
    }
    EXPECT_EQ(formulas[0], formulas[1]);
    EXPECT_EQ(formulas[0], formulas[2]);
}

TEST_F(ConvertFilesTest, AFileThatCannotBeConvertedLeavesNothingAndTheOldFileAsItWas) {
    const struct {
        const char* what;
        void (*spoil)(OldTree&);
        int16_t error;
    } cases[] = {
        {"a definition shorter than its type code",
         [](OldTree& f) { f.Put(FieldPath(2, 2), ByteVec{0}); }, kConversionFailedError},
        {"a key whose count runs past its record",
         [](OldTree& f) {
             ByteVec lookup = OldLookup(1, 1, 1, "STOCK.QX", "");
             lookup[23] = 200;
             f.Put(FieldPath(7, 8), ByteVec(lookup.begin(), lookup.begin() + 40));
         },
         kConversionFailedError},
        {"an old layout",
         [](OldTree& f) {
             f.Put({{top::kLayouts}, {kind::kItems}, {1}, {1}}, B("L"));
         },
         kConversionFailedError},
        {"a field name of 61 characters",
         [](OldTree& f) { f.Put(FieldPath(1, 1), Counted(std::string(61, 'n'))); },
         kLongFieldNamesError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OldTree file = ShopFile();
        c.spoil(file);
        Write("BAD.QX", file);
        const ByteVec before = Read("BAD.QX");
        const auto listing = Listing();
        Reported().clear();
        if (c.error != kLongFieldNamesError) AnswerConversion("BAD.QZ3");
        int16_t error = -99;
        EXPECT_EQ(Open("BAD.QX", &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Reported(), std::vector<int16_t>{c.error});
        EXPECT_EQ(Listing(), listing);
        EXPECT_EQ(Read("BAD.QX"), before);
    }
}

TEST_F(ConvertFilesTest, SixtyCharacterNamesConvertAndCancellingRenamesTheOldFileBack) {
    OldTree file = ShopFile();
    file.Put(FieldPath(1, 1), Counted(std::string(60, 'n')));
    Write("LONG.QX", file);
    const auto listing = Listing();
    responder.ExpectDialog(1511, {}, 1);
    responder.ExpectFile(std::nullopt);
    int16_t error = -99;
    EXPECT_EQ(Open("LONG.QX", &error), nullptr);
    EXPECT_EQ(error, kOpenCancelled);
    EXPECT_EQ(Listing(), listing);
    // Now with the name accepted.
    AnswerConversion("LONG.QZ3");
    EXPECT_NE(Open("LONG.QX", &error), nullptr);
    EXPECT_EQ(error, 0);
}

TEST_F(ConvertFilesTest, AReadOnlyOldFileIsNotOfferedForRenaming) {
    Write("RO.QX", ShopFile());
    ASSERT_TRUE(SetFileAttributesA("C:\\RO.QX", FILE_ATTRIBUTE_READONLY));
    responder.ExpectDialog(1511, {}, 1);
    responder.ExpectFile(Spec("RO.QZ3"));
    int16_t error = -99;
    DocumentRecord* d = Open("RO.QX", &error);
    EXPECT_NE(d, nullptr);
    ASSERT_EQ(responder.fileRequests().size(), 1u);
    EXPECT_NE(responder.fileRequests()[0].proposedName.find("Converted"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(host("RO.QX")));
}

TEST_F(ConvertFilesTest, NamingTheOldFileItselfIsRefusedAndTheDialogStays) {
    Write("SAME.QX", ShopFile());
    responder.ExpectDialog(1511, {}, 5);  // the box cleared: no rename
    responder.ExpectDialog(1511, {}, 1);
    responder.ExpectFile(Spec("SAME.QX"));
    responder.ExpectBox("already exists", 'Y');
    responder.ExpectDialog(1511, {}, 2);
    int16_t error = -99;
    EXPECT_EQ(Open("SAME.QX", &error), nullptr);
    EXPECT_EQ(error, kOpenCancelled);
    EXPECT_EQ(Reported(), std::vector<int16_t>{kSameAsOldFileError});
}

}  // namespace
