// FileSpec records, scratch names and disk space checked by readers we
// did not write: a Python decoder of the 526-byte record written from its
// table, mtools' FAT short names, and Python's os.statvfs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/files/host_lookups.h"
#include "app/files/temp_folder.h"
#include "app_fixture.h"
#include "plat/control.h"
#include "reference_script.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

// What a command printed, and whether it exited with 0.
class FileReferenceCheck : public apptest::AppTest {};

// FileSpecs made by the calls that make them (a path split, a host's
// advertised file, the current folder, an empty path, a new file), dumped
// and decoded by the table: every field at its offset, names in the
// Macintosh set, the folder in Windows ANSI.
TEST_F(FileReferenceCheck, FileSpecsDecodeByTheirTable) {
    struct Dumped {
        std::string label;
        FileSpec spec{};
        std::map<std::string, std::string> want;
    };
    std::vector<Dumped> dumped;

    Dumped local;
    local.label = "local";
    MakeFileSpec("C:\\DATA\\Caf\xE9 Sales.QZ3", &local.spec);  // é in Windows ANSI
    local.want = {{"name", "Caf\u00e9 Sales.QZ3"},
                  {"referenceName", ""},
                  {"kind", "1"},
                  {"folderPath", "C:\\DATA\\"}};
    dumped.push_back(local);

    // A host of the networking module's list advertising the file: its
    // 36-byte address and a name of 31 characters, the most a list keeps.
    const std::string hostName = "Accounts server, second floor A";
    HostEntry server;
    uint8_t* entry = server.address.data();
    for (uint8_t i = 0; i < 36; ++i) entry[i] = uint8_t(0x30 + i);
    server.name[0] = uint8_t(hostName.size());
    std::memcpy(server.name.data() + 1, hostName.data(), hostName.size());
    const std::string advertised = "Sales.QZ3";
    HostName file{};
    file[0] = uint8_t(advertised.size());
    std::memcpy(file.data() + 1, advertised.data(), advertised.size());
    server.files.push_back(file);
    HostList list;
    list.hosts.push_back(server);
    Dumped onHost;
    onHost.label = "host";
    const uint8_t asked[] = {9, 's', 'a', 'l', 'e', 's', '.', 'q', 'z', '3'};
    SetFileSpecName(&onHost.spec, asked);
    ASSERT_EQ(FindHostFile(-1, list, &onHost.spec, false), HostPick::kFile);
    onHost.want = {{"name", advertised},    {"kind", "3"},
                   {"hostAddressText", ""}, {"networkAddress", Hex(entry, 36)},
                   {"addressKnown", "yes"}, {"hostName", hostName}};
    dumped.push_back(onHost);

    Dumped current;
    current.label = "current folder";
    char previous[261] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_EQ(SetCurrentDirectoryA("C:\\WINDOWS"), TRUE);
    GetCurrentDirSpec(&current.spec);
    SetCurrentDirectoryA(previous);
    current.want = {{"name", ""}, {"kind", "1"}, {"folderPath", "C:\\WINDOWS\\"}};
    dumped.push_back(current);

    Dumped empty;
    empty.label = "empty";
    std::memset(empty.spec.bytes, 0x5A, kFileSpecSize);  // whatever was there before
    MakeFileSpec("", &empty.spec);
    empty.want = {{"kind", "0"}, {"name", ""}};
    dumped.push_back(empty);

    Dumped fresh;
    fresh.label = "new";
    MakeFileSpec("C:\\DATA\\Untitled.QZ3", &fresh.spec);
    SetFileSpecKind(&fresh.spec, kFileSpecNew);
    fresh.want = {{"kind", "4"}, {"name", "Untitled.QZ3"}, {"referenceName", ""}};
    dumped.push_back(fresh);

    const std::string path = host("specs.txt");
    {
        std::ofstream out(path);
        for (const Dumped& d : dumped) {
            out << "spec\t" << d.label << '\t' << Hex(d.spec.bytes, kFileSpecSize) << '\n';
            for (const auto& [field, value] : d.want)
                out << "want\t" << d.label << '\t' << field << '\t' << value << '\n';
        }
    }
    std::string output;
    EXPECT_TRUE(RunCommand("python3 " QX_TEST_SCRIPTS "/file_spec_check.py " + path, &output))
        << output;
}

// Scratch names of 200 random file names (the examples among them), with
// random suffixes, copied into a FAT image: mtools keeps each as its short
// name, with no long name made for it, so each is a valid 8.3 name. FAT
// short names are upper case, so they are compared without case.
TEST_F(FileReferenceCheck, ScratchNamesAreShortNamesOnFat) {
    std::vector<std::string> fileNames = {"Contacts.QZ3", "My File.QZ3", "Sales Archive.QZ3",
                                          "Sales.QZ3",    ".hidden",     ""};
    std::mt19937 random(75100);
    const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-_&'()\x8A\xA5\xD0\xE9";
    while (fileNames.size() < 200) {
        std::string name(random() % 24, ' ');
        for (char& c : name) c = alphabet[random() % alphabet.size()];
        fileNames.push_back(name);
    }
    const std::string suffixes = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::set<std::string> scratch;  // upper case: FAT holds one of each
    const fs::path folder = host("SCRATCH");
    fs::create_directories(folder);
    std::string copy = "mcopy -i " + host("scratch.img");
    for (size_t i = 0; i < fileNames.size(); ++i) {
        uint8_t name[256] = {uint8_t(fileNames[i].size())};
        std::memcpy(name + 1, fileNames[i].data(), fileNames[i].size());
        uint8_t out[256];
        uint8_t suffix = uint8_t(i < 6 ? '-' : suffixes[random() % suffixes.size()]);
        MakeScratchFileName(name, out, &suffix, false);
        const std::string made(out + 1, out + 1 + out[0]);
        std::string upper = made;
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        if (!scratch.insert(upper).second) continue;
        std::ofstream(folder / made) << fileNames[i];
        copy += " '" + (folder / made).string() + "'";
    }
    std::string output;
    ASSERT_TRUE(RunCommand("mformat -C -f 1440 -i " + host("scratch.img") + " ::", &output))
        << "mtools is needed: " << output;
    // Into a folder: the root of a floppy image holds too few entries.
    ASSERT_TRUE(RunCommand("mmd -i " + host("scratch.img") + " ::S", &output)) << output;
    ASSERT_TRUE(RunCommand(copy + " ::S", &output)) << output;
    output.clear();
    ASSERT_TRUE(RunCommand("mdir -i " + host("scratch.img") + " ::S", &output)) << output;
    // Entries: "BASE     EXT   size date time [long name]".
    std::set<std::string> listed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 13 || line[8] != ' ' || line.compare(9, 3, "TMP") != 0) continue;
        std::string base = line.substr(0, 8);
        base.erase(base.find_last_not_of(' ') + 1);
        // An all-lower-case name is kept as a short name with its case flag.
        for (char& c : base) c = char(std::toupper(uint8_t(c)));
        listed.insert(base + ".TMP");
        EXPECT_EQ(line.find('~'), std::string::npos) << "a mangled short name: " << line;
    }
    for (const std::string& name : scratch) EXPECT_EQ(listed.count(name), 1u) << name;
    for (const std::string& name : listed) EXPECT_EQ(scratch.count(name), 1u) << name;
}

// GetDiskSpace of the sandbox's drive against os.statvfs of its folder: the
// total bytes equal, the free bytes those of two of Python's readings, one
// before and one after (other work shares the disk), the used bytes the
// total less the free. A drive set to 8 TB free
// reports exactly that, where 32-bit cluster counts would wrap.
TEST_F(FileReferenceCheck, DiskSpaceAgreesWithStatvfs) {
    const auto statvfs = [&](uint64_t* available, uint64_t* total) {
        std::string output;
        const bool ran = RunCommand(
            "python3 -c 'import os, sys; s = os.statvfs(sys.argv[1]); "
            "print(s.f_bavail * s.f_frsize, s.f_blocks * s.f_frsize)' " +
                root(),
            &output);
        std::istringstream(output) >> *available >> *total;
        return ran;
    };
    FileSpec spec{};
    MakeFileSpec("C:\\DATA\\Sales.QZ3", &spec);
    uint64_t before = 0, after = 0, total = 0, totalAfter = 0, freeBytes = 0, usedBytes = 0;
    uint8_t rootName[256];
    ASSERT_TRUE(statvfs(&before, &total));
    ASSERT_TRUE(GetDiskSpace(&freeBytes, &usedBytes, rootName, &spec));
    ASSERT_TRUE(statvfs(&after, &totalAfter));
    EXPECT_EQ(std::string(rootName + 1, rootName + 1 + rootName[0]), "C:\\");
    EXPECT_EQ(total, totalAfter);
    // Other work on the machine writes between the readings: the free
    // bytes agree to the little it may have written meanwhile.
    constexpr uint64_t kSlack = 256ull << 20;
    EXPECT_GE(freeBytes + kSlack, std::min(before, after));
    EXPECT_LE(freeBytes, std::max(before, after) + kSlack);
    EXPECT_EQ(freeBytes + usedBytes, total);

    constexpr uint64_t k8TB = 8ull << 40;
    plat::SetDiskFreeSpace('C', k8TB);
    ASSERT_TRUE(GetDiskSpace(&freeBytes, &usedBytes, rootName, &spec));
    plat::ResetDiskFreeSpace();
    EXPECT_EQ(freeBytes, k8TB);
    // The drive's size grows to hold the set free space when it is smaller.
    EXPECT_EQ(freeBytes + usedBytes, std::max(total, k8TB));
}

}  // namespace
