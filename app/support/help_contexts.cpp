// The stack of help contexts.
#include "app/support/help_contexts.h"

#include <vector>

#include "app/support/call_log.h"

namespace {

std::vector<int16_t> g_contexts;

}  // namespace

void PushHelpContext(int16_t context) {
    g_contexts.push_back(context);
}

void PopHelpContext() {
    if (!g_contexts.empty()) g_contexts.pop_back();
}

int16_t CurrentHelpContext() {
    return g_contexts.empty() ? int16_t(0) : g_contexts.back();
}

int32_t HelpContextDepth() {
    return int32_t(g_contexts.size());
}

void ResetHelpContextsForTest() {
    g_contexts.clear();
}

void HelpMenuCommand(DocumentRecord*, int16_t) {
    LogCall("HelpMenuCommand");
}
