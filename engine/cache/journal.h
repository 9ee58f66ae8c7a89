// Flushes as commit points (internal to the engine). Every block of a
// writable file that lies within the length the file had at its last flush
// is saved to the file's rollback journal (files/journal_file.h), and the
// journal synced, before the block is first overwritten or the file is cut
// below that length; a flush writes the dirty blocks, syncs the file and
// makes the journal's header not whole (synced). A session that stops
// anywhere in between leaves a journal that the next open plays back, so the
// file shows its last flush. The journal file is kept open from its making
// to the file's close, which deletes it.
#pragma once

#include <cstdint>

#include "base/engine_internal.h"
#include "engine/database_file.h"

namespace engine {

// Starts keeping the journal for a file opened or created for writing: its
// length on disk now is its length at the last flush.
ENGINE_INTERNAL void BeginJournal(FileRecord* file);

// Before `count` blocks from `first` on are written: those within the
// length at the last flush not saved yet are saved, together with every
// other such block that is dirty in the cache (so that the writes of
// evicted blocks that follow need no further sync), and the journal synced.
// 0, or why the journal could not be made, written or synced: 10200 for a
// full disk, else 10199; the blocks must then not be written (the journal
// keeps what it held, and they count as unsaved). Failed reads of the file
// are reported as block reads are (10198) and tried again.
ENGINE_INTERNAL int16_t SaveBlocks(const FileRecord* file, uint32_t first, uint32_t count);

// How many files have dirty blocks that wait because their save failed: a
// write call to such a file first saves them (CatchUpJournal), so that the
// cache never fills with blocks that cannot be written.
ENGINE_INTERNAL extern int journalsBehind;
// Saves the dirty blocks of the file that wait, as SaveBlocks, telling the
// host of each failure: 0, or on a full disk (after the host was told once
// and the save tried again) 10200, which refuses the write call; another
// failure is tried again as a block write is.
ENGINE_INTERNAL int16_t CatchUpJournal(const FileRecord* file);
// Before the file's length is set to `length` bytes: the journal begun
// (it holds the length to go back to), and the blocks a cut would lose
// saved. 0, or as SaveBlocks: the length must then stay as it is.
ENGINE_INTERNAL int16_t SaveBeforeResize(const FileRecord* file, int64_t length);

// The commit point, after the file's dirty blocks are written and its
// length trimmed: the file synced (a failed sync is reported as a failed
// write, 10199, and tried again), then the journal's header cleared and
// synced (InvalidateJournal, tried again likewise). False, and no
// commit, while blocks of the file are still dirty (their writes failed
// because the journal could not be written, which was reported): the
// journal stays, and the file shows its last flush after a crash.
ENGINE_INTERNAL bool CommitFile(FileRecord* file);

// The period of the file's journal (one begins at every flush; no two, of
// any files, share a number) while block n needs saving: it lies within
// the length at the last flush and was not saved since. 0 otherwise.
ENGINE_INTERNAL uint32_t PeriodNeedingSave(const FileRecord* file, uint32_t n);

// The file's session ends: the journal is closed, and left on disk when
// blocks were written since the last flush (the next open plays it back);
// otherwise deleted.
ENGINE_INTERNAL void EndJournal(const FileRecord* file);

}  // namespace engine
