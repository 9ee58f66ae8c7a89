// Looking for files on the hosts of the network: the loopback module's one
// zone and host, the files it advertises, and a file reference resolved
// through them.
#include "app/files/host_lookups.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "loopback_support.h"

namespace {

using loopbacktest::LoopbackTest;

// Byte 0 holds the length and the characters follow it, so {8, 'L', 'o', ...} yields eight
// characters. Nothing checks the length, so the buffer must hold pascal[0] + 1 bytes.
std::string Text(const uint8_t* pascal) {
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Advertises the files (name, value) as this copy's shared files.
void Publish(const std::vector<std::pair<std::string, uint32_t>>& files) {
    // A two-byte format word comes first, then one fixed-size entry per file. The vector starts
    // zeroed, so whatever the loop doesn't write stays 0.
    std::vector<uint8_t> list(2 + files.size() * net::kFileEntrySize);
    const uint16_t format = 0x200;
    std::memcpy(list.data(), &format, sizeof format);
    for (size_t i = 0; i < files.size(); ++i) {
        uint8_t* entry = list.data() + 2 + i * net::kFileEntrySize;
        entry[0] = uint8_t(files[i].first.size());
        std::memcpy(entry + 1, files[i].first.data(), files[i].first.size());
        // The value sits at offset 32 of the entry and the length byte at 0, which leaves room for
        // 31 name characters. A longer name would be overwritten here.
        std::memcpy(entry + 32, &files[i].second, sizeof(uint32_t));
    }
    // A failed ASSERT in a helper returns from the helper alone; the calling test runs on with
    // nothing published.
    ASSERT_EQ(
        net::Bound<net::PublishFilesEntry>(12)(list.data(), uint32_t(list.size()), nullptr, 0), 0);
}

// Sets the name and leaves the rest zero, so the kind, zone and host fields are for the caller or
// the lookup under test to fill.
FileSpec Named(const std::string& name) {
    FileSpec spec{};
    spec.bytes[0] = uint8_t(name.size());
    std::memcpy(spec.bytes + 1, name.data(), name.size());
    return spec;
}

TEST_F(LoopbackTest, TheHostAdvertisesWhatThisCopyPublished) {
    uint8_t zone[33];
    LocalZoneName(zone);
    EXPECT_EQ(Text(zone), "Loopback");
    const uint8_t elsewhere[] = {9, 'E', 'l', 's', 'e', 'w', 'h', 'e', 'r', 'e'};
    EXPECT_TRUE(ListHosts(elsewhere, 0).hosts.empty());

    Publish({{"Hidden.QZ3", 1}, {"Orders.QZ3", 0}});
    HostList hosts = ListHosts(zone, 0);
    ASSERT_EQ(hosts.hosts.size(), 1u);
    // The lower-case spelling is deliberate: the match must ignore case, and the lookup must
    // rewrite the spec with the advertised spelling, "Orders.QZ3", and the host's name.
    FileSpec spec = Named("orders.qz3");
    ASSERT_EQ(FindHostFile(-1, hosts, &spec, false), HostPick::kFile);
    EXPECT_EQ(FileSpecKind(&spec), kFileSpecHost);
    EXPECT_EQ(Text(spec.bytes), "Orders.QZ3");
    EXPECT_EQ(Text(spec.bytes + file_spec::kHostName), "Loopback");
    FileSpec hidden = Named("Hidden.QZ3");  // not to be opened
    EXPECT_EQ(FindHostFile(-1, hosts, &hidden, false), HostPick::kNone);
    // The spec found above is still used after this, so it has to carry the host's details itself
    // and not lean on the list.
    DisposeHostList(&hosts);

    // The host named in a spec, and every host.
    FileSpec onHost = spec;
    // The copy keeps the host found earlier and changes just the file name, so a hit or a miss now
    // depends on the name alone.
    SetFileSpecName(&onHost, Named("ORDERS.QZ3").bytes);
    EXPECT_TRUE(FindFileOnItsHost(&onHost));
    SetFileSpecName(&onHost, Named("Missing.QZ3").bytes);
    EXPECT_FALSE(FindFileOnItsHost(&onHost));
    FileSpec anywhere = Named("Orders.QZ3");
    ASSERT_TRUE(SearchHostsForFile(&anywhere));
    EXPECT_EQ(Text(anywhere.bytes + file_spec::kZone), "Loopback");
}

TEST_F(LoopbackTest, TheNetworkStepFindsAFileTheHostHolds) {
    DocumentRecord* doc = HostFile("Main.QZ3");
    ASSERT_NE(doc, nullptr);
    // A reference to a file on a host of this station's zone.
    FileSpec target = Named("Orders.QZ3");
    SetFileSpecKind(&target, kFileSpecHost);
    // The leading 8 is the length byte, so sizeof zone copies nine bytes, length included, into
    // the spec.
    const uint8_t zone[] = {8, 'L', 'o', 'o', 'p', 'b', 'a', 'c', 'k'};
    std::memcpy(target.bytes + file_spec::kZone, zone, sizeof zone);
    uint8_t name[objects::kNameRoom] = {};
    AddFileReference(doc, &target, name);
    // The name is filled in by AddFileReference and is the key for the later calls; a zero length
    // would mean there is no reference to look up.
    ASSERT_NE(name[0], 0);
    FileSpec zoned{};
    ASSERT_TRUE(ReadReferenceZoneSpec(doc, objects::kFileReference, name, &zoned));
    EXPECT_EQ(FileSpecKind(&zoned), kFileSpecHost);
    // The target gave a zone but no host, so the stored address must be the one that stands for
    // any host.
    EXPECT_EQ(0, std::memcmp(zoned.bytes + file_spec::kAddress, AnyHostAddress(), 36));

    Publish({{"Orders.QZ3", 0}});
    FileSpec out{};
    // Without the network: the name where it was expected.
    ASSERT_TRUE(
        ResolveFileReference(doc, objects::kFileReference, name, &out, false, false, false));
    // This test creates no Orders.QZ3 on disk, yet the call succeeds: without the network step the
    // answer is a place beside the document, not proof that a file exists.
    EXPECT_EQ(FileSpecKind(&out), kFileSpecLocal);
    EXPECT_EQ(FileSpecFolder(&out), FileSpecFolder(&doc->spec));
    // Only the last argument differs from the call before, so the change from a local to a host
    // spec comes from the network step.
    ASSERT_TRUE(ResolveFileReference(doc, objects::kFileReference, name, &out, false, false, true));
    EXPECT_EQ(FileSpecKind(&out), kFileSpecHost);
    EXPECT_EQ(Text(out.bytes), "Orders.QZ3");
    EXPECT_EQ(Text(out.bytes + file_spec::kHostName), "Loopback");
    EXPECT_EQ(Text(out.bytes + file_spec::kRefKey), Text(name));
    CloseDocumentFile(doc);
}

TEST_F(LoopbackTest, ASharedFilesReferenceToADatabaseNamesThisZone) {
    DocumentRecord* doc = HostFile("Main.QZ3");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(HostFile("Orders.QZ3"), nullptr);
    const std::vector<uint8_t> plain = {'n', 'o', 't', ' ', 'a', ' ', 'd', 'b'};
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before zoneOf looks at the file.
        std::ofstream(host("Notes.QZ3"))
            .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
    }
    const auto zoneOf = [&](const std::string& file) {
        FileSpec target = Spec(file);
        uint8_t name[objects::kNameRoom] = {};
        AddFileReference(doc, &target, name);
        FileSpec zoned{};
        return ReadReferenceZoneSpec(doc, objects::kFileReference, name, &zoned)
                   ? Text(zoned.bytes + file_spec::kZone)
                   : std::string("<none>");
    };
    EXPECT_EQ(zoneOf("Orders.QZ3"), "Loopback");
    EXPECT_EQ(zoneOf("Notes.QZ3"), "<none>");  // no database of this program
    EXPECT_EQ(zoneOf("Missing.QZ3"), "<none>");
}

}  // namespace
