// The files layer's state record: one reset gives back what the layer owns
// (guest connections and their links, this copy's own links) and keeps the
// blocks start-up made, which the next start-up reuses or replaces.
#include "app/files/files_state.h"

#include <gtest/gtest.h>

namespace {

void WINAPI Notice(uint16_t, const uint8_t*, uint16_t) {}

TEST(FilesStateTest, ResetGivesBackOwnedLinksAndKeepsStartUpBlocks) {
    FilesLayerState& state = FilesState();
    const Ptr savedList = state.sharing.sharedFileList;
    const Handle savedMessages = state.sharing.pendingHostMessages;
    uint8_t listBlock[4]{};
    char messagesBlock = 0;
    Ptr messagesMaster = &messagesBlock;

    // Two guests, one with two links, and a link of this copy's own user:
    // every one is a heap record the reset must give back.
    auto* first = new sharing::GuestConnection{};
    first->id = 1;
    first->links = new HostParticipantRecord{};
    first->links->next = new HostParticipantRecord{};
    auto* second = new sharing::GuestConnection{};
    second->id = 2;
    second->next = first;
    state.sharing.connections = second;
    state.sharing.ownLinks = new HostParticipantRecord{};
    state.sharing.current = second;
    state.sharing.currentConnection = 2;
    state.sharing.engineRunning = true;
    state.sharing.sharedFileList = reinterpret_cast<Ptr>(listBlock);
    state.sharing.pendingHostMessages = &messagesMaster;
    state.hostNotice = Notice;
    state.openNesting = 2;
    state.relatedNesting = 1;
    state.mayReportTooMany = false;
    state.pendingQuit = true;
    state.quitting = true;

    state.Reset();

    EXPECT_EQ(state.sharing.connections, nullptr);
    EXPECT_EQ(state.sharing.ownLinks, nullptr);
    EXPECT_EQ(state.sharing.current, nullptr);
    EXPECT_EQ(state.sharing.currentConnection, 0);
    EXPECT_FALSE(state.sharing.engineRunning);
    EXPECT_EQ(state.sharing.openTypeChoice, 2);
    EXPECT_EQ(state.sharing.sharedFileList, reinterpret_cast<Ptr>(listBlock));
    EXPECT_EQ(state.sharing.pendingHostMessages, &messagesMaster);
    EXPECT_EQ(state.hostNotice, nullptr);
    EXPECT_EQ(state.openNesting, 0);
    EXPECT_EQ(state.relatedNesting, 0);
    EXPECT_TRUE(state.mayReportTooMany);
    EXPECT_FALSE(state.pendingQuit);
    EXPECT_FALSE(state.quitting);

    state.sharing.sharedFileList = savedList;
    state.sharing.pendingHostMessages = savedMessages;
}

}  // namespace
