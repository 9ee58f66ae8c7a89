// The spelling state the menus read.
#include "app/exchange/spelling_state.h"

#include "app/exchange/speller_binding.h"

namespace {

// Answers spelling questions from values set by a test or, without them, from the bound library:
// spelling is then available if SPInitSpeller is found, and the other two answers are false.
bool g_given = false;
bool g_available = false, g_userDictionary = false, g_flagged = false;

}  // namespace

bool SpellingAvailable(DocumentRecord*) {
    if (g_given) return g_available;
    return SpellerEntry("SPInitSpeller") != nullptr;
}

bool HasUserDictionary(DocumentRecord*) {
    return g_given && g_userDictionary;
}

bool QuestionableWordFlagged() {
    return g_given && g_flagged;
}

void SetSpellingStateForTest(bool available, bool userDictionary, bool flagged) {
    g_given = true;
    g_available = available;
    g_userDictionary = userDictionary;
    g_flagged = flagged;
}

void ResetSpellingStateForTest() {
    // Clearing this flag is enough, as the readers test it first.
    g_given = false;
}
