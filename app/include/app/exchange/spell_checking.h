// Whether the spelling checker is checking records (it then owns the
// record being checked, which may not be reverted from under it).
#pragma once

bool SpellCheckerRunning();
