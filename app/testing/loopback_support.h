// A copy that hosts its own files over the loopback networking module: the
// client started with LOOPBACK.NET, a hosted local file, guests opening it,
// and the module's test controls.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/exchange/plugin_events.h"
#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/files/sharing.h"
#include "app_fixture.h"
#include "multi_user_files.h"
#include "toolbox/datetime.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace loopbacktest {

using Bytes = std::vector<uint8_t>;

// A new, empty database file, closed again.
inline void CreateDatabase(FileSpec spec) {
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    EXPECT_TRUE(CreateFileSlot(s, &spec, &file));
    GiveEmptyPasswords(s);
    CloseFileSlot(s);
    SlotFreeId(s);
}

// A new, empty database file whose window settings say multi-user (it is
// hosted when opened), closed again.
inline void CreateMultiUserDatabase(FileSpec spec) {
    EXPECT_TRUE(MakeMultiUserDatabase(spec));
}

// A new, empty database file (multi-user when asked), opened; none (and a failure) when it
// cannot be opened.
inline DocumentRecord* OpenNewDatabase(FileSpec spec, bool multiUser = false) {
    if (multiUser)
        CreateMultiUserDatabase(spec);
    else
        CreateDatabase(spec);
    DocumentRecord* d = nullptr;
    EXPECT_EQ(
        OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr),
        0);
    ClearPluginEventLog();  // the open's own event is no test's concern
    return d;
}

// The network client started with TCPIP.NET on 127.0.0.1 and a free port,
// its hosts file C:\HOSTS.TXT; false when it does not start.
inline bool StartTcpClient() {
    ML_WriteOrleskProfileString("4.0 TCP", "Port", "0");
    ML_WriteOrleskProfileString("4.0 TCP", "Listen Address", "127.0.0.1");
    ML_WriteOrleskProfileString("4.0 TCP", "Location Of Hosts File", "C:\\HOSTS.TXT");
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
    uint8_t name[256] = {5, 'G', 'u', 'e', 's', 't'};
    return StartNetworkClient(name);
}

class LoopbackTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "LOOPBACK.NET");
        uint8_t name[256] = {4, 'H', 'o', 's', 't'};
        ASSERT_TRUE(StartNetworkClient(name));
        HMODULE m = net::Entries().library;
        failExchange = Control<void(WINAPI*)(uint32_t)>(m, "LoopbackFailExchange");
        recordHex = Control<void(WINAPI*)(BOOL)>(m, "LoopbackRecordHex");
        recording = Control<uint32_t(WINAPI*)(char*, uint32_t)>(m, "LoopbackRecording");
        ASSERT_TRUE(failExchange && recordHex && recording);
        failExchange(0);
        recordHex(FALSE);
    }

    template <typename F>
    static F Control(HMODULE m, const char* name) {
        return QxProcAs<F>(GetProcAddress(m, name));
    }

    // A new database file, opened here and offered to guests (a
    // multi-user one is hosted by its open).
    DocumentRecord* HostFile(const std::string& name, bool multiUser = true) {
        FileSpec spec = Spec(name);
        if (multiUser)
            CreateMultiUserDatabase(spec);
        else
            CreateDatabase(spec);
        DocumentRecord* d = nullptr;
        EXPECT_EQ(OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                               nullptr),
                  0);
        if (d) d->hosted = 1;
        ClearPluginEventLog();  // the open's own event is no test's concern
        return d;
    }

    // The file of that name opened as a guest of this copy.
    static FileSpec GuestSpec(const std::string& name, uint8_t hostNumber = 0) {
        FileSpec spec{};
        spec.bytes[0] = uint8_t(name.size());
        std::copy(name.begin(), name.end(), spec.bytes + 1);
        SetFileSpecKind(&spec, kFileSpecHost);
        // The loopback module's one host.
        const uint8_t address[] = {0, 1, 'L', 'O', 'O', 'P', hostNumber};
        std::copy(std::begin(address), std::end(address), spec.bytes + file_spec::kAddress);
        return spec;
    }
    // The same, through a host at another address, so over a connection of
    // its own (the loopback module answers for any address).
    static int16_t OpenGuestOfAnotherHost(const std::string& name, DocumentRecord** d) {
        FileSpec spec = GuestSpec(name, 1);
        return OpenDocument(d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                            nullptr);
    }
    static int16_t OpenGuest(const std::string& name, DocumentRecord** d) {
        FileSpec spec = GuestSpec(name);
        const int16_t error = OpenDocument(d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase,
                                           nullptr, nullptr);
        ClearPluginEventLog();  // the open's own event is no test's concern
        return error;
    }
    // Another guest of a file the first already opens as a guest: the first
    // is kept out of the open-file lookup meanwhile.
    static int16_t OpenSecondGuest(const std::string& name, DocumentRecord* first,
                                   DocumentRecord** d) {
        const uint8_t kind = FileSpecKind(&first->spec);
        SetFileSpecKind(&first->spec, kFileSpecNone);
        const int16_t error = OpenGuest(name, d);
        SetFileSpecKind(&first->spec, kind);
        return error;
    }

    // The recorded exchanges: one line each, "> " request or "< " reply in hex.
    std::vector<std::string> Recorded() const {
        std::string all(recording(nullptr, 0) + 1, '\0');
        recording(all.data(), uint32_t(all.size()));
        all.resize(all.size() - 1);
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < all.size()) {
            const size_t end = all.find('\n', at);
            lines.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // A raw request from a peer on a connection, bytes as on the wire: the
    // reply, or nothing when the exchange failed.
    static std::optional<Bytes> Raw(uint16_t connection, const Bytes& request) {
        Bytes b(4624);
        std::copy(request.begin(), request.end(), b.begin());
        uint16_t length = uint16_t(request.size());
        net::WaitRecord wait{2, 0, TickCount()};
        if (net::Bound<net::CallEntry>(18)(connection, b.data(), &length, sharing::WaitForHost,
                                           &wait) != 0)
            return std::nullopt;
        b.resize(length);
        return b;
    }
    // Request 0 from a peer, then its admission (the automatic one: the
    // file has no passwords), as a guest's open does: request 0's reply.
    static std::optional<Bytes> RawOpen(uint16_t connection, const Bytes& open) {
        std::optional<Bytes> opened = Raw(connection, open);
        if (opened && opened->size() == 6u && (*opened)[4] == 0 && (*opened)[5] == 0) {
            const Bytes admit = {(*opened)[0], (*opened)[1], 57, 0, 0, 0};
            EXPECT_EQ(Raw(connection, admit), (Bytes{0, 0, 0x07, 0xFF, 0}));
        }
        return opened;
    }
    // A peer's connection, introduced by a hello.
    static uint16_t RawConnect() {
        uint16_t connection = 0;
        net::WaitRecord wait{2, 0, TickCount()};
        net::Bound<net::ConnectEntry>(16)(nullptr, &connection, sharing::WaitForHost, &wait);
        const Bytes hello = {0x80, 0x80, 32, 0, 4, 'P', 'e', 'e', 'r', 0, 0};
        EXPECT_EQ(Raw(connection, hello), Bytes{});
        return connection;
    }

    void(WINAPI* failExchange)(uint32_t) = nullptr;
    void(WINAPI* recordHex)(BOOL) = nullptr;
    uint32_t(WINAPI* recording)(char*, uint32_t) = nullptr;
};

}  // namespace loopbacktest
