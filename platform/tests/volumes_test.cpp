/*
 * Checks what the Win32 volume calls report for drives that the test maps and labels through the
 * plat controls. Each test maps host directories to drive letters, sets a kind or label, and then
 * reads the result back through GetDriveTypeA or GetVolumeInformationA. A mapping gives a drive
 * its root, while the kind decides the reported file system and read-only flag.
 */
#include "win/volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/files.h"

namespace {

using Volumes = qxtest::Sandbox;

TEST_F(Volumes, DriveKindsAreFixedUntilSet) {
    std::filesystem::create_directories(root() + "/cd");
    plat::MapDrive('E', root() + "/cd");
    plat::MapDrive('N', root() + "/cd");
    plat::SetDriveKind('e', DRIVE_CDROM);
    plat::SetDriveKind('N', DRIVE_REMOTE);
    struct Case {
        const char* root;
        UINT kind;
    };
    // A root may lack its slash, use either slash or be in lower case; a directory below the root,
    // or an unmapped letter, has no root.
    const Case cases[] = {
        {"C:\\", DRIVE_FIXED},
        {"c:", DRIVE_FIXED},
        {"Z:/", DRIVE_FIXED},
        {"E:\\", DRIVE_CDROM},
        {"N:\\", DRIVE_REMOTE},
        {"Q:\\", DRIVE_NO_ROOT_DIR},
        {"C:\\TEMP\\", DRIVE_NO_ROOT_DIR},
        {"", DRIVE_NO_ROOT_DIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(GetDriveTypeA(c.root), c.kind);
    }
    // A null root means the drive of the current directory, so that is moved to E: first.
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\"));
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_CDROM);

    // The reset drops the kinds but not the mappings: E: falls back to fixed, not to having no
    // root.
    plat::ResetDriveKinds();
    EXPECT_EQ(GetDriveTypeA("E:\\"), DRIVE_FIXED);
}

TEST_F(Volumes, LabelsAndFileSystems) {
    plat::SetDriveLabel('C', "SYSTEM DISK");
    std::filesystem::create_directories(root() + "/cd");
    plat::MapDrive('E', root() + "/cd");
    plat::SetDriveKind('E', DRIVE_CDROM);
    plat::SetDriveLabel('E', "SALES_95");

    char label[32], fs[16];
    DWORD serial = 0, maxName = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &serial, &maxName, &flags, fs,
                                      sizeof fs));
    EXPECT_STREQ(label, "SYSTEM DISK");
    EXPECT_STREQ(fs, "NTFS");
    EXPECT_EQ(maxName, 255u);
    EXPECT_EQ(flags & FILE_READ_ONLY_VOLUME, 0u);
    DWORD again = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &again, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(again, serial);

    // Six bytes hold five characters and the terminator.
    ASSERT_TRUE(GetVolumeInformationA("E:\\", label, 6, nullptr, nullptr, &flags, fs, sizeof fs));
    EXPECT_STREQ(label, "SALES");  // cut to the buffer
    EXPECT_STREQ(fs, "CDFS");
    EXPECT_NE(flags & FILE_READ_ONLY_VOLUME, 0u);

    EXPECT_FALSE(
        GetVolumeInformationA("Q:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
