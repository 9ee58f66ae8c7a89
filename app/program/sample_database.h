// The sample database a first run makes: a start with no file named,
// while C:\Samples\Contacts.QZ3 does not exist, makes that file (as File >
// New makes a file, then its fields and 25 records read from the program's
// resources) and opens it in Browse instead of offering the Open dialog.
// An existing file is never touched; a failure part way deletes the
// half-made file, and the start goes on to the Open dialog as before.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DocumentRecord;

namespace program {

inline constexpr char kSampleFolder[] = "C:\\Samples";
inline constexpr char kSamplePath[] = "C:\\Samples\\Contacts.QZ3";

// What the sample is made of: its records as comma-separated values (a
// header row naming the fields Name, Company, Phone, Born, Amount and
// Notes, then one row per record; quotes as spreadsheets write them) and
// the picture every record's Photo holds (JPEG bytes).
struct SampleSource {
    std::string records;
    std::string photo;
};

// The program's own copy of the sample's source (its resources); empty
// texts when they cannot be read.
SampleSource BuiltInSampleSource();

// The rows of comma-separated text: fields split at commas outside double
// quotes, "" inside quotes a quote, rows ended by LF or CR LF; a last row
// without its end counts, an empty line is no row.
std::vector<std::vector<std::string>> ReadCommaSeparated(std::string_view text);

// Makes the sample at kSamplePath from the source and leaves it open in a
// shown window, in Browse on its first record; none (and no file, nor a
// folder it made) when it could not be made. Named steps of the call log
// ("MakeSampleFile", "DefineSampleFields", "AddSampleRecords",
// "VerifySampleFile": the file as it stands on the disk checked), each of
// which a test can refuse to fail there.
DocumentRecord* MakeSampleDatabase(const SampleSource& source);

// A file made as File > New makes one, with data fields of these names
// and types (kFieldText, kFieldNumber...) placed on its first layout, left
// open in its window on its one empty record; none (and no file) when it
// cannot be made.
struct NewField {
    const char* name;
    uint8_t type;
};
DocumentRecord* NewFileWithFields(const char* windowsPath, const std::vector<NewField>& fields);

// "NAME: N records, MODE, form view" (or "list view") from the window's
// state: the file's name, its record count, its mode and view.
std::string SampleStateLine(const DocumentRecord* document);

// The start's try before the Open dialog (shell's SetStartWithoutFiles):
// on a first run the sample made and opened, its state line on standard
// output; false (the Open dialog follows) when the file exists or could
// not be made.
bool OpenSampleOnFirstRun();

}  // namespace program
