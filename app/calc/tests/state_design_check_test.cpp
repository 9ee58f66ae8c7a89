// Status and the design functions against Python (state_design_check.py):
// the day and time of the test clock at many moments, record keys read as
// numbers, the database file's size on disk after a flush, the system's
// version word; FieldType over random definitions decoded from their
// stored bytes, and FieldNames of every field in the order of their keys.
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "app/calc/formula_code.h"
#include "app/calc/formula_evaluator.h"
#include "app/files/documents.h"
#include "design_test_support.h"
#include "engine/records.h"
#include "evaluator_test_support.h"
#include "field_catalog_support.h"
#include "plat/control.h"
#include "reference_script.h"
#include "win/version.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
std::string Hex(const std::string& s) {
    return Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void ExpectPythonAgrees(const std::string& lines) {
    const ReferenceCheck check = RunReferenceCheck(QX_TEST_SCRIPTS "/state_design_check.py", lines);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find(" 0 disagree"), std::string::npos) << check.output;
}

class StatusPythonCheck : public evaltest::EvaluatorTest {};

TEST_F(StatusPythonCheck, ClockRecordKeysFileSizeAndVersion) {
    std::mt19937 random(76);
    std::ostringstream out;
    // Moments from 1970 to 2039 at local offsets from -12 to +14 hours.
    const formulatest::Compiled date = Compile("Status(CurrentDate)");
    const formulatest::Compiled time = Compile("Status(CurrentTime)");
    const uint32_t records[] = {1, 127, 128, 200, 16383, 16384, 40000, 2097151, 3000000};
    for (const uint32_t r : records) Record(r);
    for (int i = 0; i < 300; ++i) {
        const int64_t millis = int64_t(random() % 2200000000u) * 1000 + int64_t(random() % 1000);
        const int32_t offset = int32_t(random() % (26 * 60)) - 12 * 60;
        plat::UseTestClock(millis, offset);
        // As numbers: the day number and the seconds.
        out << "date\t" << millis << '\t' << offset << '\t'
            << Run(date.bytes, {.type = kFieldNumber}) << '\n';
        out << "time\t" << millis << '\t' << offset << '\t'
            << Run(time.bytes, {.type = kFieldNumber}) << '\n';
    }
    const formulatest::Compiled id = Compile("Status(CurrentRecordID)");
    for (const uint32_t r : records) {
        const evaltest::Key key = evaltest::RecordKey(r);
        out << "recordid\t" << Hex(key.data() + 2, key[1]) << '\t' << Run(id.bytes, {.record = r})
            << '\n';
    }
    // The file after more records, written out.
    for (uint32_t r = 5000; r < 5400; ++r) Put(r, evaltest::Key{2, 1, 250}, std::string(200, 'v'));
    LocalFlushBuffers();
    char path[512] = {};
    ASSERT_GT(GetFileSpecPath(&d_->spec, path), 0);
    std::string windows = path;
    ASSERT_EQ(windows.rfind("C:\\", 0), 0u) << windows;
    out << "filesize\t" << host(windows.substr(3)) << '\t' << Eval("Status(CurrentFileSize)")
        << '\n';
    for (const auto kind :
         {plat::WindowsKind::NT4, plat::WindowsKind::Win95, plat::WindowsKind::Win32s}) {
        plat::SetWindowsKind(kind);
        out << "version\t" << GetVersion() << "\t.\t" << Eval("Status(CurrentSystemVersion)")
            << '\n';
    }
    ExpectPythonAgrees(out.str());
}

class DesignPythonCheck : public designtest::DesignTest {};

TEST_F(DesignPythonCheck, FieldTypesOfRandomDefinitionsAndEveryFieldsName) {
    fieldtest::CreateEmptyCatalogue(d_);
    FirstRecord();
    std::mt19937 random(130);
    std::ostringstream out;
    std::string pairs;
    for (int n = 0; n < 200; ++n) {
        // Names whose order is not their keys' order.
        std::string name;
        for (int i = 0; i < 3; ++i) name += char('a' + random() % 26);
        name += std::to_string(n);
        uint8_t id[kFieldIdRoom] = {};
        fieldtest::NewField(d_, name, kFieldData, kFieldText, id);
        FieldDefSummary s{};
        FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, id, &s);
        s.fieldClass = uint8_t(random() % 7);  // 0 and 6 are no class
        s.type = uint8_t(random() % 7);
        s.indexFlags = uint8_t(random() % 4);
        s.options1 = uint16_t(random());
        s.repetitions = uint16_t(1 + random() % 1000);
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, id, &s);
        uint8_t stored[kFieldDefBytes];
        WriteFieldDefSummary(&s, stored);
        out << "fieldtype\t" << Hex(stored, sizeof stored) << '\t' << Call(133, {"E.QZ3", name})
            << '\n';
        pairs += Hex(id, 1u + id[0]) + ":" + Hex(name) + " ";
    }
    out << "fieldnames\t" << pairs << '\t' << Hex(Call(127, {"E.QZ3", ""})) << '\n';
    ExpectPythonAgrees(out.str());
}

}  // namespace
