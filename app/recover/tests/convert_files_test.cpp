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

#include "app/docwindow/doc_window.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/document_preferences.h"
#include "app/files/documents.h"
#include "app/files/file_errors.h"
#include "app/files/open_files.h"
#include "app/layout/layout_lists.h"
#include "app/records/file_references.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/value_accessors.h"
#include "app/recover/convert_records.h"
#include "app/scripts/script_names.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/slots.h"
#include "app/slots/typed_long_values.h"
#include "app/slots/work_slot.h"
#include "app/support/colours.h"
#include "app/support/errors.h"
#include "app/support/scrambling.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "reference_script.h"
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

// ---- Old layouts, scripts and passwords --------------------------------------------------

ByteVec W(uint16_t v) {
    return ByteVec{uint8_t(v >> 8), uint8_t(v)};
}
// A counted key in a 6-byte field.
ByteVec Key6(std::initializer_list<uint8_t> key) {
    ByteVec k{uint8_t(key.size())};
    k.insert(k.end(), key);
    k.resize(6, 0);
    return k;
}
Path LayoutPath(uint8_t layout, std::initializer_list<ByteVec> rest) {
    Path p{{top::kLayouts}, {kind::kItems}, {layout}};
    p.insert(p.end(), rest);
    return p;
}

// An old 24-byte object: the rectangle, the kind, the flags, the words at
// 12 and 14, 8 bytes at 16 (a key or graphic attributes) with bytes 22
// and 23 after them.
ByteVec OldObject(uint8_t kindByte, uint16_t flags, uint16_t w12, uint16_t w14, ByteVec at16) {
    // The rectangle: top 10, left 20, bottom 30, right 40.
    ByteVec o = W(10) + W(20) + W(30) + W(40) + ByteVec{kindByte, 0} + W(flags) + W(w12) + W(w14);
    at16.resize(8, 0);
    return o + at16;
}
// The old text style: font 3, size 12, a colour index, the flags (line
// spacing in the high byte).
ByteVec OldStyle(uint16_t flags) {
    return W(3) + W(12) + W(0) + W(5) + W(0) + W(0) + W(flags);
}

// One layout of every kind of object, and one with a part only.
void PutLayouts(OldTree& f) {
    f.Put(LayoutPath(1, {{layout::kSetup}}),
          ByteVec{7, 0x12, 0x34, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3, 0, 4});
    // A number field object of Price showing three repetitions.
    ByteVec number = W(0x0080) + Counted("$") + ByteVec(4, 0);
    number.resize(32, 0);
    f.Put(LayoutPath(1, {{layout::kAttributes}, {1}}),
          OldStyle(0x0121) + ByteVec{1, 0, 2, 3, 4, 5} + Key6({2}) + W(3) + W(0x0003) +
              ByteVec{0, kNumber} + Key6({1}) + number);
    // The field object's record beside its styled text: a word per
    // repetition (2, none, 1) and a stray byte.
    f.Put(LayoutPath(1, {{20}, {1}}), W(2) + W(0xFFFF) + W(1) + ByteVec{7});
    // A text object with a tab, and its record.
    f.Put(LayoutPath(1, {{layout::kAttributes}, {2}}), OldStyle(0x0100));
    f.Put(LayoutPath(1, {{layout::kTexts}, {2}}), B("a\tb"));
    f.Put(LayoutPath(1, {{layout::kTexts}, {3, 2}}), ByteVec{0, 0x05, 7, 2});
    // The button's name.
    f.Put(LayoutPath(1, {{layout::kTexts}, {3}}), B("Go"));
    const ByteVec objects = OldObject(0, 0x0004, 0, 0, Key6({1})) +        // 0 field
                            OldObject(1, 0, 0, 0, Key6({2})) +             // 1 text
                            OldObject(3, 0, 0, 0, {1, 0, 2, 200, 4, 3}) +  // 2 shape
                            OldObject(9, 0, 2, 0, {}) +                    // 3 group end: a button
                            OldObject(8, 0, 6, 51, Key6({3})) +            // 4 button
                            OldObject(9, 0, 2, 0, {}) +                    // 5 group end: a shape
                            OldObject(4, 0, 0, 0, {1, 0, 2, 3, 4, 5});     // 6 shape
    f.Put(LayoutPath(1, {{layout::kObjectList}}), objects);
    ByteVec part{1, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0};
    f.Put(LayoutPath(1, {{layout::kParts}, {1}, {layout_part::kRecord}}), part);
    part[0] = 3;
    f.Put(LayoutPath(2, {{layout::kParts}, {1}, {layout_part::kRecord}}), part);
}

Path ScriptStep(uint8_t script, uint8_t n) {
    return {{top::kScripts}, {kind::kItems}, {script}, {5}, {n}};
}
// An old step: the code, the flags, the bytes after them.
ByteVec OldStep(uint8_t code, uint16_t flags, const ByteVec& rest = {}) {
    return ByteVec{code} + W(flags) + rest;
}

// A script that performs itself, steps the conversion rewrites, one naming
// another file; opening preferences with actions.
void PutScripts(OldTree& f) {
    f.Put({{top::kScripts}, {kind::kItems}, {1}, {1}}, B("Loop"));
    f.Put(ScriptStep(1, 1), OldStep(1, 0x0200, Counted("Loop")));
    f.Put(ScriptStep(1, 2), OldStep(29, 0x0040));
    f.Put(ScriptStep(1, 3), OldStep(51, 0));
    f.Put(ScriptStep(1, 4), OldStep(15, 0));
    f.Put(ScriptStep(1, 5), OldStep(100, 0));
    f.Put(ScriptStep(1, 6), OldStep(40, 0x0808, ByteVec(6, 0) + OldReference("STOCK.QX", "")));
    f.Put(ScriptStep(1, 7), OldStep(36, 0, ByteVec{1}));
    // A reference kept in the file's reference library: one SPEC item.
    ByteVec library = OldReference("LIB.QX", "");
    library[122] = 'E', library[123] = 'X', library[124] = 'F', library[125] = 'S';
    f.Put(ScriptStep(1, 8), OldStep(41, 0x0808, ByteVec(6, 0) + library));
    const Path entry{{top::kFields}, {31}, {kind::kItems}, B("LIB.QX")};
    Path items = entry, spec = entry;
    items.push_back({1});
    spec.push_back({0, 0, 0, 9});
    f.Put(items, W(1) + B("SPEC") + ByteVec{0, 0, 0, 9});
    ByteVec item(363, 0);
    item[265] = 1;  // the 32-bit value at 262: a Windows folder follows
    // The name at 266, the folder at the first even offset after it.
    const ByteVec name = Counted("LIB.QX"), folder = Counted("C:\\DATA");
    std::copy(name.begin(), name.end(), item.begin() + 266);
    std::copy(folder.begin(), folder.end(), item.begin() + 274);
    f.Put(spec, item);
    ByteVec prefs =
        ByteVec{53, 0} + W(0x0005 | 0x0008) + ByteVec{2, 1, 1} + ByteVec(5, 0) + ByteVec{2, 1, 7};
    prefs.resize(54, 0);
    f.Put({{top::kDocument}, {document::kPreferences}}, prefs);
}

// An old password: scrambled with key 0, with its upper-cased copy.
ByteVec OldPassword(const std::string& text, uint16_t bits) {
    std::array<uint8_t, 256> scrambled{};
    ScramblePString(Counted(text).data(), scrambled.data(), 0);
    const uint8_t n = uint8_t(text.size());
    ByteVec r{uint8_t(36 + n), 0};
    r = r + W(bits) + ByteVec(scrambled.begin(), scrambled.begin() + 1 + n);
    r.resize(36, 0);
    r.push_back(0x11);
    r.resize(37 + n, 'X');
    return r;
}
void PutPassword(OldTree& f, uint8_t entry, const std::string& text, uint16_t bits) {
    f.Put({{top::kPrivileges},
           {privileges::kPasswords},
           {privileges::kEntries},
           {entry},
           {privileges::kPasswordRecord}},
          OldPassword(text, bits));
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

// The entries of a layout's converted object array, in memory order.
std::vector<LayoutObjectEntry> Objects(slots::Slot f, uint8_t layoutKey) {
    Handle h = nullptr;
    int32_t length = 0;
    std::vector<LayoutObjectEntry> entries;
    if (!SlotBigGetObjects(
            f, KeyPath{top::kLayouts, kind::kItems, layoutKey, layout::kObjectList}.data(), &h,
            &length))
        return entries;
    entries.resize(size_t(length) / sizeof(LayoutObjectEntry));
    std::memcpy(entries.data(), *h, entries.size() * sizeof(LayoutObjectEntry));
    MemDisposeHandle(h);
    return entries;
}

TEST_F(ConvertFilesTest, LayoutsBecomeCurrentObjectsWithTheirRecordsAndParts) {
    OldTree file = ShopFile();
    PutLayouts(file);
    Write("LAY.QX", file);
    AnswerConversion("LAY.QZ3");
    int16_t error = -99;
    DocumentRecord* d = Open("LAY.QX", &error);
    ASSERT_NE(d, nullptr) << error;
    const slots::Slot f = d->workingFile;
    auto in = [](uint8_t l, std::initializer_list<KeySegment> rest) {
        KeyPath p{top::kLayouts, kind::kItems, l};
        for (const KeySegment& k : rest) p.Add(k);
        return p;
    };
    // The header: length 15, the first word's low byte cleared, the
    // rectangle 36 all round; a layout without one keeps none.
    uint8_t header[256] = {};
    ASSERT_TRUE(SlotGet(f, in(1, {layout::kSetup}).data(), header));
    EXPECT_EQ(ByteVec(header, header + 16),
              (ByteVec{15, 0, 0x12, 0, 0, 2, 0, 3, 0, 36, 0, 36, 0, 36, 0, 36}));
    EXPECT_FALSE(SlotKeyExists(f, in(2, {layout::kSetup}).data()));

    const std::vector<LayoutObjectEntry> objects = Objects(f, 1);
    ASSERT_EQ(objects.size(), 7u);
    const uint8_t kinds[] = {0, 1, 3, 9, 8, 10, 4};
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].kind, kinds[i]) << i;
        EXPECT_EQ(objects[i].value20, -1) << i;
        EXPECT_EQ(objects[i].bounds.top, 10) << i;
    }
    // The field object: Price's key, its repetitions, its class and type;
    // Price now repeats three times.
    EXPECT_EQ(objects[0].ownKey[0], 1);
    EXPECT_EQ(objects[0].ownKey[1], 2);
    EXPECT_EQ(objects[0].kindWord1, 3);
    EXPECT_EQ(objects[0].flags, 0x0104);
    EXPECT_EQ(objects[0].kindBytes[2], kFieldData);
    EXPECT_EQ(objects[0].kindBytes[3], kFieldNumber);
    uint8_t stored[256];
    ASSERT_TRUE(SlotGet(f, FieldKey(2, field::kDefinition).data(), stored));
    FieldDefSummary def{};
    ReadFieldDefSummary(stored + 1, &def);
    EXPECT_EQ(def.repetitions, 3);
    EXPECT_TRUE(def.options1 & 0x0200);
    // Its attribute record: the text size, and the number format's negative
    // style and currency.
    uint8_t attributes[200] = {};
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(f, in(1, {layout::kAttributes, 1}).data(), attributes, &length));
    EXPECT_EQ(length, 166);
    EXPECT_EQ(attributes[3], 12);
    EXPECT_EQ(attributes[18 + 3], 1);
    EXPECT_EQ(S(attributes + 18 + 4), "$");
    // The text object: tabs become blanks; its word and colours.
    EXPECT_EQ(Long(f, in(1, {layout::kTexts, 2})), "a b");
    EXPECT_EQ(objects[1].kindWord1, 0x2B);
    const auto* text = reinterpret_cast<const uint8_t*>(&objects[1]);
    EXPECT_EQ(text[44], 7);
    uint32_t colour = 0;
    std::memcpy(&colour, text + 46, 4);
    EXPECT_EQ(colour, PaletteColor(2));
    // A shape's colour from an index past the palette is the default one.
    const auto* shape = reinterpret_cast<const uint8_t*>(&objects[2]);
    std::memcpy(&colour, shape + 40, 4);
    EXPECT_EQ(colour, PaletteColor(200));
    if (200 >= PaletteColorCount()) {
        EXPECT_EQ(colour, kDefaultPaletteColor);
    }
    // The button's step renumbered, its group end a copy; the end of a
    // group without a button became kind 10.
    EXPECT_EQ(objects[4].stepCode, 81);
    EXPECT_EQ(objects[4].ownKey[0], 2);
    EXPECT_EQ(objects[3].stepCode, 81);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(objects[3].ownKey + 1), 2), "Go");
    // The field's numbers are kept as its own tab numbers, whole words, not
    // as entries of a tab order: the layout stores none, so Tab walks its
    // fields in place order.
    EXPECT_EQ(Stored(f, in(1, {layout::kTabNumbers, 1})),
              std::string("\x00\x02\xFF\xFF\x00\x01", 6));
    {
        WorkSlot order;
        EXPECT_FALSE(SlotFindLevel(f, in(1, {layout::kTabOrder}).data(), order.slot));
    }
    d->currentLayout =
        CreateLayoutLevel(f, in(1, {}).data(), KeyPath{layout::kObjectList}.data(), false);
    ASSERT_GE(d->currentLayout, 0);
    TabOrder order;
    LoadTabOrder(d->currentLayout, &order);
    std::vector<std::array<int16_t, 2>> stops(order.entries, order.entries + order.count);
    DisposeTabOrder(&order);
    EXPECT_EQ(stops, (std::vector<std::array<int16_t, 2>>{{0, 1}, {0, 2}, {0, 3}}));
    // The old text level is gone; the new one holds the last format key.
    EXPECT_FALSE(SlotKeyExists(f, in(1, {254}).data()));
    EXPECT_EQ(Stored(f, in(1, {layout::kTexts, 0})), "\x02");
    // Parts, also of the layout without objects: byte 10 cleared unless the
    // part is of kind 3 or 5.
    for (uint8_t l : {uint8_t(1), uint8_t(2)}) {
        uint8_t part[256] = {};
        ASSERT_TRUE(SlotGet(f, in(l, {layout::kParts, 1, layout_part::kRecord}).data(), part));
        EXPECT_EQ(part[0], 31);
        EXPECT_EQ(part[10], l == 1 ? 0 : 9);
        EXPECT_EQ(part[26], 1);
    }
    EXPECT_TRUE(SlotVerify(f));
    EXPECT_TRUE(Reported().empty());
}

// A converted step: code, flags and the bytes at 6 (22 for high flags).
struct StoredStep {
    uint8_t code = 0;
    uint32_t flags = 0;
    std::array<uint8_t, 256> bytes{};
};
std::vector<StoredStep> Steps(slots::Slot f, const KeyPath& script) {
    std::vector<StoredStep> steps;
    WorkSlot level;
    if (!SlotFindLevel(f, KeyPath(script).Add(5).data(), level.slot)) return steps;
    uint8_t key[256] = {};
    StoredStep s;
    while (SlotNext(level.slot, key, s.bytes.data())) {
        s.code = s.bytes[1];
        s.flags = uint32_t(s.bytes[2]) << 24 | uint32_t(s.bytes[3]) << 16 |
                  uint32_t(s.bytes[4]) << 8 | s.bytes[5];
        steps.push_back(s);
    }
    return steps;
}

TEST_F(ConvertFilesTest, ScriptsTheirReferencesOpeningActionsAndPasswordsAreConverted) {
    OldTree file = ShopFile();
    PutLayouts(file);
    PutScripts(file);
    PutPassword(file, 1, "secret", 0x0004 | 0x0001);
    PutPassword(file, 2, "Design", 0x0008);
    Write("ALL.QX", file);
    AnswerConversion("ALL.QZ3");
    // The converted file asks for a password: an old one, in another case.
    constexpr int16_t kPasswordDialog = 523, kEntry = 3, kOk = 1;
    responder.ExpectDialog(kPasswordDialog, {{kEntry, "SECRET"}}, kEntry);
    responder.ExpectDialog(kPasswordDialog, {}, kOk);
    int16_t error = -99;
    DocumentRecord* d = Open("ALL.QX", &error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->privileges, 0x0205);
    const slots::Slot f = d->workingFile;

    // One head for the one self-call, pointing at it; a pause before the
    // step that asked for one; codes renumbered.
    const KeyPath loop{top::kScripts, kind::kItems, 1};
    const std::vector<StoredStep> steps = Steps(f, loop);
    std::vector<int> codes;
    for (const StoredStep& s : steps) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<int>{71, 73, 80, 29, 81, 91, 75, 40, 36, 41}));
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].bytes[6] << 8 | steps[0].bytes[7], 1);
    EXPECT_EQ(steps[1].flags & 0x80010000u, 0x80010000u);
    EXPECT_EQ(steps[3].flags & 0x40u, 0u);
    EXPECT_EQ(steps[4].bytes[6], 1);
    EXPECT_EQ(steps[4].bytes[7], 1);
    uint8_t option[300] = {};
    uint16_t length = 0;
    ASSERT_TRUE(
        SlotGetSized(f, KeyPath(loop).Add(13).Add(NumberedKey(5).view()).data(), option, &length));
    EXPECT_EQ(length, 270);
    EXPECT_EQ(S(option + 12), "1");
    // The step naming "STOCK.QX" refers to "STOCK.QZ3", keeping the old name.
    const StoredStep& named = steps[7];
    EXPECT_EQ(named.flags & 0x0808u, 0x08u);
    const uint8_t* reference = named.bytes.data() + 22;
    uint8_t fileName[256] = {};
    ASSERT_TRUE(ReadReferenceName(d, objects::kFileReference, reference, fileName));
    EXPECT_EQ(S(fileName), "STOCK.QZ3");
    Handle h = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(
        ReadObjectFlavor(d, objects::kFileReference, reference, FourChars("MARI"), &h, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(*h) + 1, size_t(size) - 1), "STOCK.QX");
    MemDisposeHandle(h);
    // Export by its format code.
    EXPECT_EQ(std::string(steps[8].bytes.begin() + 6, steps[8].bytes.begin() + 10), "COMS");
    EXPECT_TRUE(steps[8].flags & 0x40000000u);
    // The library reference: its SPEC item's name, old name and folder.
    const uint8_t* kept = steps[9].bytes.data() + 22;
    ASSERT_TRUE(ReadReferenceName(d, objects::kFileReference, kept, fileName));
    EXPECT_EQ(S(fileName), "LIB.QZ3");
    ASSERT_TRUE(ReadObjectFlavor(d, objects::kFileReference, kept, FourChars("WSPC"), &h, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(*h)), "C:\\DATA");
    MemDisposeHandle(h);

    // The opening actions became "Open Script", the file's opening script.
    DocumentPreferences prefs;
    ASSERT_TRUE(ReadDocumentPreferences(d, &prefs));
    EXPECT_EQ(prefs.flags, 0x0008);
    EXPECT_EQ(S(prefs.openingLayout.data()), "\x01\x07");
    uint8_t name[256] = {};
    ASSERT_TRUE(ReadScriptName(d, prefs.openingScript.data(), name));
    EXPECT_EQ(S(name), "Open Script");
    std::vector<int> opening;
    for (const StoredStep& s : Steps(f, KeyPath{top::kScripts, kind::kItems}.Add(
                                            KeyPathView::At(prefs.openingScript.data()))))
        opening.push_back(s.code << 16 | int(s.flags));
    EXPECT_EQ(opening, (std::vector<int>{29 << 16 | 0x480, 31 << 16 | 0x400, 1 << 16 | 0x210}));
    // It is last in the scripts' order, and named in their display names.
    WorkSlot order;
    ASSERT_TRUE(SlotFindLevel(f, KeyPath{top::kScripts, kind::kOrder}.data(), order.slot));
    uint8_t entry[256] = {}, last[256] = {};
    while (SlotNext(order.slot, entry, name)) std::copy_n(name, 1 + name[0], last);
    EXPECT_EQ(S(last), S(prefs.openingScript.data()));
    EXPECT_EQ(Stored(f, KeyPath{top::kScripts, kind::kDisplayNames}.Add(
                            KeyPathView::At(prefs.openingScript.data()))),
              "Open Script");

    // Passwords: hashed under the file's key, printing now allows export,
    // designing layouts defining value lists; the old texts match.
    const struct {
        uint8_t entry;
        const char* text;
        uint16_t bits;
    } passwords[] = {{1, "secret", 0x0205}, {2, "Design", 0x0408}};
    std::string verify;
    for (const auto& p : passwords) {
        uint8_t record[128] = {};
        ASSERT_TRUE(SlotGetSized(f,
                                 KeyPath{top::kPrivileges, privileges::kPasswords,
                                         privileges::kEntries, p.entry, privileges::kPasswordRecord}
                                     .data(),
                                 record, &length));
        const auto parsed = ParsePasswordRecord(std::span(record, length));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->form, StoredPassword::Form::kHashed);
        EXPECT_EQ(parsed->privilegeBits, p.bits);
        // The first opened the file; the second matches its old text.
        if (p.entry == 2) {
            EXPECT_TRUE(PasswordMatches(d->fileKey, P(p.text).data(), *parsed));
        }
        char key[16];
        std::snprintf(key, sizeof key, "%08x", d->fileKey);
        verify += std::string("verify\t") + key + "\t" + HexBytes(record, length) + "\t" +
                  HexBytes(p.text, std::strlen(p.text)) + "\n";
    }
    // The reference Argon2, written apart, verifies both from their old texts.
    const auto verdicts = ReferenceLines(QX_TEST_SCRIPTS "/../../files/tests/password_records.py",
                                         verify, std::size(passwords));
    for (const auto& v : verdicts) EXPECT_EQ(v.at(0), "1");
    EXPECT_EQ(VerifyAccessPrivileges(f), 0);
    EXPECT_TRUE(SlotVerify(f));
    EXPECT_TRUE(Reported().empty());
    // The converted file holds neither the text nor its old scrambled form.
    CloseDocumentFile(d);
    const ByteVec bytes = Read("ALL.QZ3");
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_EQ(all.find("secret"), std::string::npos);
    const ByteVec old = OldPassword("secret", 0);
    EXPECT_EQ(all.find(std::string(old.begin() + 5, old.begin() + 11)), std::string::npos);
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
        {"a group count past the array",
         [](OldTree& f) {
             f.Put(LayoutPath(1, {{layout::kObjectList}}),
                   OldObject(3, 0, 0, 0, {}) + OldObject(9, 0, 3, 0, {}));
         },
         kConversionFailedError},
        {"a step value too short for its surgery",
         [](OldTree& f) {
             f.Put({{top::kScripts}, {kind::kItems}, {1}, {1}}, B("S"));
             f.Put(ScriptStep(1, 1), OldStep(63, 0, Counted("v")));
             f.Put({{top::kScripts}, {kind::kItems}, {1}, {7, 'v'}}, ByteVec(300, 1));
         },
         kConversionFailedError},
        {"a layout's array that cannot grow",
         [](OldTree& f) {
             PutLayouts(f);
             RefuseLayoutGrowthForTest();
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
