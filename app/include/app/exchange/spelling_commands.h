// The Spelling menu's commands: checking the selection, the record, every
// record of the found set or a layout's text objects, correcting the word
// that spelling as you type questioned, and the dictionaries' dialogs.
// Least forms until the spelling glue is built: each is named in the call
// log with its arguments.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

void SpellCheckSelection();
void SpellCheckLayout(DocumentRecord* window);
// all: every record of the found set, else the current record.
void SpellCheckRecords(DocumentRecord* window, bool all);
void CorrectWordCommand();
void SelectDictionariesCommand(DocumentRecord* window);
void EditUserDictionaryCommand(DocumentRecord* window);
