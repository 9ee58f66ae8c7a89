// What a file's host tells about the file (requests 54 to 56), the same
// answers this copy gives itself for a file it opened from disk.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// 1 plus the guests that have the file open.
int32_t FileUserCount(const DocumentRecord* document);
// The size of the database file in bytes; 0 when it cannot be had.
uint32_t DatabaseFileSize(const DocumentRecord* document);
// This copy's user name as hosts give it, length-prefixed, at most 31
// characters: taken at start-up from the settings' user name, else the
// registered one.
const uint8_t* HostUserName();
// The user name of the copy that holds the file (request 56 for a guest's
// file, this copy's own otherwise), length-prefixed, 256 bytes.
void FileHostUserName(DocumentRecord* document, uint8_t* name);
