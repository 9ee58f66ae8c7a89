// The spelling checker's state. The checker is not loaded yet, so it never
// checks records.
#include "app/exchange/spell_checking.h"

bool SpellCheckerRunning() {
    return false;
}
