// What the menus read of spelling: whether the checker is ready for a
// window's file, whether the file has a user dictionary, and whether
// spelling as you type has flagged a questionable word.
//
// Least form: the checker is ready while the spelling library is loaded;
// no file has a user dictionary and no word is flagged until the
// dictionaries and spelling as you type keep them.
//
// Thread: the program's main thread only.
#pragma once

struct DocumentRecord;

bool SpellingAvailable(DocumentRecord* window);
bool HasUserDictionary(DocumentRecord* window);
bool QuestionableWordFlagged();

// Tests and benchmarks: the three answers as given (Reset: the library's).
void SetSpellingStateForTest(bool available, bool userDictionary, bool flagged);
void ResetSpellingStateForTest();
