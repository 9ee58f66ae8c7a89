// The stack of help contexts, and the Help menu's commands handed to the
// shell's help.
#include "app/support/help_contexts.h"

#include <algorithm>
#include <array>

#include "app/support/call_log.h"

namespace {

constexpr int32_t kKeptContexts = 5;

// depth counts every push not yet popped; only the first five are kept.
struct HelpContextStack {
    std::array<int16_t, kKeptContexts> contexts{};
    int32_t depth = 0;
};
HelpContextStack g_stack;

}  // namespace

void PushHelpContext(int16_t context) {
    if (g_stack.depth < kKeptContexts) g_stack.contexts[size_t(g_stack.depth)] = context;
    ++g_stack.depth;
}

void PopHelpContext() {
    if (g_stack.depth > 0) --g_stack.depth;
}

int16_t CurrentHelpContext() {
    // The pushes past the kept ones have no context of their own: the
    // fifth stays on top until they are popped.
    if (g_stack.depth == 0) return 0;
    return g_stack.contexts[size_t(std::min(g_stack.depth, kKeptContexts) - 1)];
}

int32_t HelpContextDepth() {
    return g_stack.depth;
}

void ResetHelpContextsForTest() {
    g_stack = {};
}

void HelpMenuCommand(DocumentRecord*, int16_t item) {
    LogCall("HelpMenuCommand");
    if (InstalledServices<HelpServices>::Installed()) Help().HelpMenuCommand(item);
}
