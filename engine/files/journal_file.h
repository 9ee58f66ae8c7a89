// The rollback journal beside a database file (internal to the engine): its
// name, its byte layout, and putting a database file back from it. What it
// holds and why: docs/FILE_FORMAT.md ("The rollback journal").
//
// Between two flushes the journal holds the image each overwritten block had
// at the last flush, and the file's length then. A journal is "hot" when its
// header is whole: the file may hold blocks written since that flush, and
// opening it first puts the saved images back and cuts the file to the
// saved length. A flush ends by syncing the file and clearing the journal's
// header (synced), which the session's next period writes anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/block_format.h"
#include "base/engine_internal.h"
#include "toolbox/file_spec.h"
#include "win/types.h"

namespace engine {

// Layout, all numbers big-endian as in the database file.
//   header (32 bytes): magic "QXJOURNL", version 1, salt, the file's length
//     at the last flush, the block size (1024), 0, checksum of bytes 0-27
//   records from byte 32, 1036 bytes each: block number, salt, checksum of
//     the number, salt and image, then the block's 1024-byte image
constexpr uint32_t kJournalHeaderSize = 32;
constexpr uint32_t kJournalRecordHead = 12;
constexpr uint32_t kJournalRecordSize = kJournalRecordHead + kBlockSize;
constexpr uint32_t kJournalVersion = 1;
constexpr char kJournalMagic[8] = {'Q', 'X', 'J', 'O', 'U', 'R', 'N', 'L'};
// The journal's name: the database file's name with this added.
constexpr const char* kJournalSuffix = "-journal";

// Over big-endian 32-bit words (n a multiple of 4): a += word, b += a,
// starting from (seed, 0); the sum is a ^ b.
ENGINE_INTERNAL uint32_t JournalChecksum(const uint8_t* p, size_t n, uint32_t seed);

ENGINE_INTERNAL void EncodeJournalHeader(uint8_t* out, uint32_t salt, uint32_t length);
// Fills the record's head for the image already at out + kJournalRecordHead.
ENGINE_INTERNAL void EncodeJournalRecord(uint8_t* out, uint32_t block, uint32_t salt);

// The journal's path for the database file the record names (shortcuts followed).
ENGINE_INTERNAL std::string JournalPath(const FileSpec* spec);
// Whether that path is one a file can have (at most 259 characters): a file
// whose journal cannot be named is never written (its first block write
// would fail for ever), so it is neither created nor opened for writing.
ENGINE_INTERNAL bool JournalNameFits(const FileSpec* spec);

// Creates the journal (emptying one that stands there), open for writing:
// null when it cannot be made.
ENGINE_INTERNAL HANDLE CreateJournal(const FileSpec* spec);
// Why the journal call that just failed did: 10200 (kErrFileFull) when the
// disk is full, else 10199 (kErrBlockWrite), as for a block write.
ENGINE_INTERNAL int16_t JournalFailure();
// Syncs the folder of the journal (and of its database file), so that the
// journal's creation survives a power cut: 0, or -54 (JournalFailure tells
// why). A journal is relied on only once this returned 0.
ENGINE_INTERNAL int16_t SyncJournalFolder(const FileSpec* spec);
// Deletes the journal and syncs its folder, so that the deletion survives a
// power cut (a file deleted or made anew under the name must not meet it):
// 0, or -54 when the journal stays or the folder could not be synced.
ENGINE_INTERNAL int16_t DeleteJournal(const FileSpec* spec);
// The commit point of a flush, for the open journal of a file whose blocks
// are written and synced: its header made not whole and the journal synced,
// so that no open plays its records back. The file is kept for the next
// period (its folder need not be synced again); when the period held more
// than kJournalKeptBytes of records they are cut away. 0, or 10199 when the
// write or the sync failed (the journal may still be hot).
constexpr int64_t kJournalKeptBytes = 4 << 20;
ENGINE_INTERNAL int16_t InvalidateJournal(HANDLE journal, uint32_t records);
// Deletes a journal that nothing relies on yet (its making failed before
// any block was written behind it), without the folder's sync: should a
// power cut bring it back, it puts back images the file still holds.
ENGINE_INTERNAL void DiscardJournal(const FileSpec* spec);

// Creates (or empties) the database file `spec` names, for a new file to be
// written under the name: a journal left beside it by an earlier file of the
// name is deleted first, or it would be played back over the new file at its
// next open. 0; -54 when that journal stays (nothing is created); OSCreate's
// 1 when the file cannot be made.
ENGINE_INTERNAL int16_t CreateDatabaseFile(const FileSpec* spec);

// Before the file `spec` names is renamed to `newPath` (OSRename): 0 when
// it may be, else 14. A file held open for writing is refused: its session's
// journal, and any it begins later, go by the old name. A hot journal left
// beside it by a stopped session is played back first, so the file moves as
// its last flush left it and no journal has to move with it (one that cannot
// be played back now refuses the rename). A journal left beside the new
// name, where no file stands, is an earlier file's: it is deleted before the
// file takes the name, or the next open would play it back over this file.
ENGINE_INTERNAL int16_t JournalsBeforeRename(const FileSpec* spec, const std::string& newPath);

// Before a file is opened: a hot journal beside it is played back (its
// images written, the file cut to its saved length and synced) and deleted;
// one whose header is not whole was never synced before a block was
// written, and is deleted. A journal is left alone while another session
// holds the file open for writing (it is that session's). 0; kJournalHeld
// when the file is write-protected and its journal hot: nothing is changed,
// the file can only be read, through ReadThroughJournal; or -1 when the file
// cannot be put back (the journal stays for a later open).
constexpr int16_t kJournalHeld = 1;
ENGINE_INTERNAL int16_t RollBackJournal(const FileSpec* spec);

// For a file whose journal is held (above), just opened for reading as
// `ref`: reads of ref see the file as play-back would leave it (see
// files/journal_view.h) until ref is closed. 0, or -1 when the journal
// cannot be read.
ENGINE_INTERNAL int16_t ReadThroughJournal(const FileSpec* spec, HANDLE ref);

}  // namespace engine
