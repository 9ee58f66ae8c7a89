// The entries of a networking module and the call-backs the program hands
// them: the one header the program and its networking modules share. Every
// entry and call-back uses the Windows standard calling convention; Boolean
// results are read from their low 8 bits, error results are signed 16-bit
// codes with 0 for success. Strings are length-prefixed.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace net {

// Bytes of a network address record (its second byte 0: this machine).
constexpr uint32_t kAddressSize = 36;

// Handed with every call that may wait, and back to the wait call-back.
struct WaitRecord {
    uint8_t state;        // 0: the call-back runs no polling step
    uint8_t cursorShown;  // set by the call-back when it showed the watch
    uint32_t startTick;   // tick count when the call began
};

// Handed with NetSendNotice and back to the notice-wait call-back.
struct NoticeWaitRecord {
    void* guest;  // the host's record of the guest sent to
    uint32_t startTick;
    HWND dialog;  // the waiting dialog, once shown
};

using WaitProc = void(WINAPI*)(WaitRecord* record);
using NoticeWaitProc = void(WINAPI*)(NoticeWaitRecord* record);
using NoticeProc = void(WINAPI*)(uint16_t connection, const uint8_t* notice, uint16_t length);
using NewGuestProc = void(WINAPI*)(uint16_t connection);
using ServeProc = void(WINAPI*)(uint8_t* buffer, uint16_t* length);
using BrowseProc = void(WINAPI*)(HWND window);

// The entries, by ordinal.
using IdentityEntry = void(WINAPI*)(uint8_t* out);                                        // 17021
using StartEntry = BOOL(WINAPI*)(HWND frame, uint8_t* nameBuffer, uint8_t* stationText);  // 1
using ShutdownEntry = void(WINAPI*)();                                                    // 2
using ServiceEntry = void(WINAPI*)();                                                     // 3
using SameAddressEntry = BOOL(WINAPI*)(const uint8_t* a, const uint8_t* b);               // 4
using WindowMessageEntry = BOOL(WINAPI*)(UINT message, WPARAM w, LPARAM l);               // 5
using FreeListEntry = void(WINAPI*)(uint8_t* list);          // 6 zones, 7 hosts, 8 files
using CloseGuestEntry = void(WINAPI*)(uint16_t connection);  // 9
// The zone list; *current > 0 is the zone (from 1) of this station, -n
// selects zone n without changing the station's zone.
using ListZonesEntry = uint8_t*(WINAPI*)(int16_t* current, BrowseProc browse, int32_t zero);  // 10
using ListHostsEntry = uint8_t*(WINAPI*)(const uint8_t* zone, BrowseProc browse,
                                         int32_t zero);  // 11
// The shared files: a format word 0x200, then 36-byte entries sorted by name.
using PublishFilesEntry = int16_t(WINAPI*)(const uint8_t* list, uint32_t length, BrowseProc browse,
                                           int32_t zero);  // 12
using ListHostFilesEntry = uint8_t*(WINAPI*)(const uint8_t* address, uint16_t* length,
                                             BrowseProc browse, int32_t zero);  // 13
using SendNoticeEntry = void(WINAPI*)(uint16_t connection, const uint8_t* notice, uint16_t length,
                                      NoticeWaitProc wait, NoticeWaitRecord* record);  // 14
using ReceiveNoticesEntry = void(WINAPI*)(uint8_t* buffer, int16_t room, NoticeProc notice,
                                          WaitProc wait, WaitRecord* record);  // 15
using ConnectEntry = int16_t(WINAPI*)(const uint8_t* address, uint16_t* connection, WaitProc wait,
                                      WaitRecord* record);                                    // 16
using DisconnectEntry = void(WINAPI*)(uint16_t connection, BrowseProc browse, int32_t zero);  // 17
using CallEntry = int16_t(WINAPI*)(uint16_t connection, uint8_t* buffer, uint16_t* length,
                                   WaitProc wait, WaitRecord* record);           // 18
using AcceptGuestsEntry = void(WINAPI*)(NewGuestProc newGuest);                  // 19
using ServeGuestEntry = int16_t(WINAPI*)(uint16_t connection, ServeProc serve);  // 20

constexpr uint16_t kIdentityOrdinal = 17021;
// The module's display name in its own string table.
constexpr UINT kDisplayNameString = 9110;

}  // namespace net

// The ordinal table of a networking module (after win/modules.h), naming
// the entries the module defines: the identity and ordinals 1 to 20, of
// which 6, 7 and 8 all free a list.
#define QX_NET_MODULE_ORDINAL_TABLE()                                                            \
    QX_ORDINAL_TABLE(                                                                            \
        QX_ORDINAL(net::kIdentityOrdinal, NetIdentity), QX_ORDINAL(1, NetStart),                 \
        QX_ORDINAL(2, NetShutdown), QX_ORDINAL(3, NetService), QX_ORDINAL(4, NetSameAddress),    \
        QX_ORDINAL(5, NetWindowMessage), QX_ORDINAL(6, NetFreeList), QX_ORDINAL(7, NetFreeList), \
        QX_ORDINAL(8, NetFreeList), QX_ORDINAL(9, NetCloseGuest), QX_ORDINAL(10, NetListZones),  \
        QX_ORDINAL(11, NetListHosts), QX_ORDINAL(12, NetPublishFiles),                           \
        QX_ORDINAL(13, NetListHostFiles), QX_ORDINAL(14, NetSendNotice),                         \
        QX_ORDINAL(15, NetReceiveNotices), QX_ORDINAL(16, NetConnect),                           \
        QX_ORDINAL(17, NetDisconnect), QX_ORDINAL(18, NetCall), QX_ORDINAL(19, NetAcceptGuests), \
        QX_ORDINAL(20, NetServeGuest))
