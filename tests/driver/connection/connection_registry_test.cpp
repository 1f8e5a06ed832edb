// The connection registry's list: newest first, removal by RFC handle,
// lookup by tag, the handle kept in step after a reopen, and the answers
// when the heap refuses.
#include <string>
#include <vector>

#include "connection/connection_registry.h"
#include "frame/process_state.h"
#include "frame_test_support.h"

namespace r3::testing {
namespace {

class ConnectionRegistryTest : public FrameTest {
 protected:
  static RegistryEntry Entry(const char* server, RFC_HANDLE handle) {
    RegistryEntry entry;
    RegistryEntry::SetText(entry.serverName, server);
    RegistryEntry::SetText(entry.password, "secret");
    entry.rfcHandle = handle;
    return entry;
  }
  // The servers of the entries, newest first.
  static std::vector<std::string> Servers(const ConnectionRegistry& registry) {
    std::vector<std::string> servers;
    for (std::size_t i = 0; const RegistryEntry* entry = registry.At(i); ++i) {
      servers.push_back(entry->serverName);
    }
    EXPECT_EQ(servers.size(), registry.Count());
    return servers;
  }
};

TEST_F(ConnectionRegistryTest, NewestEntryComesFirst) {
  ConnectionRegistry registry;
  EXPECT_EQ(registry.Count(), 0u);
  EXPECT_EQ(registry.Newest(), nullptr);
  ASSERT_TRUE(registry.InsertFront(Entry("alpha", 11)));
  ASSERT_TRUE(registry.InsertFront(Entry("beta", 22)));
  ASSERT_TRUE(registry.InsertFront(Entry("gamma", 33)));
  EXPECT_EQ(registry.Count(), 3u);
  EXPECT_STREQ(registry.Newest()->serverName, "gamma");
  EXPECT_EQ(Servers(registry), (std::vector<std::string>{"gamma", "beta", "alpha"}));
}

TEST_F(ConnectionRegistryTest, RemovingByHandleTakesExactlyTheFirstMatch) {
  ConnectionRegistry registry;
  registry.InsertFront(Entry("old", 7));
  registry.InsertFront(Entry("middle", 8));
  registry.InsertFront(Entry("new", 7));
  EXPECT_TRUE(registry.RemoveByRfcHandle(7));
  EXPECT_EQ(Servers(registry), (std::vector<std::string>{"middle", "old"}));
  EXPECT_FALSE(registry.RemoveByRfcHandle(99));
  EXPECT_EQ(registry.Count(), 2u);
  EXPECT_TRUE(registry.RemoveByRfcHandle(8));
  EXPECT_TRUE(registry.RemoveByRfcHandle(7));
  EXPECT_EQ(registry.Count(), 0u);
  EXPECT_EQ(registry.Newest(), nullptr);
  // The emptied list works again.
  EXPECT_TRUE(registry.InsertFront(Entry("again", 1)));
  EXPECT_STREQ(registry.Newest()->serverName, "again");
}

TEST_F(ConnectionRegistryTest, LookupByTagFindsTheNewestHolder) {
  ConnectionRegistry registry;
  registry.InsertFront(Entry("a", 1));
  registry.InsertFront(Entry("b", 2));
  EXPECT_EQ(registry.FindByTag(5), nullptr);
  registry.Newest()->tag = 5;
  ASSERT_NE(registry.FindByTag(5), nullptr);
  EXPECT_STREQ(registry.FindByTag(5)->serverName, "b");
  EXPECT_STREQ(registry.FindByTag(0)->serverName, "a");
}

TEST_F(ConnectionRegistryTest, AReopenedLinkKeepsItsEntry) {
  ConnectionRegistry registry;
  registry.InsertFront(Entry("a", 1));
  EXPECT_TRUE(registry.ReplaceRfcHandle(1, 40));
  EXPECT_FALSE(registry.ReplaceRfcHandle(1, 41));
  EXPECT_EQ(registry.Newest()->rfcHandle, 40u);
  EXPECT_TRUE(registry.RemoveByRfcHandle(40));
}

TEST_F(ConnectionRegistryTest, TextsAreKeptWholeUpToTheirRoomAndCutBeyond) {
  RegistryEntry entry;
  std::string options(254, 'o');
  RegistryEntry::SetText(entry.options, options);
  EXPECT_EQ(std::string(entry.options), options);
  RegistryEntry::SetText(entry.options, std::string(400, 'x'));
  EXPECT_EQ(std::string(entry.options), std::string(RegistryEntry::kTextSize - 1, 'x'));
}

TEST_F(ConnectionRegistryTest, RefusedInsertChangesNothing) {
  ConnectionRegistry registry;
  registry.InsertFront(Entry("a", 1));
  heap_testing::FailAllocation(1);
  EXPECT_FALSE(registry.InsertFront(Entry("b", 2)));
  EXPECT_EQ(registry.Count(), 1u);
  EXPECT_STREQ(registry.Newest()->serverName, "a");
}

// Destroying a registry frees its elements and the sentinel, whatever it
// still holds (the fixture checks the heap).
TEST_F(ConnectionRegistryTest, DestructionFreesEverything) {
  auto* registry = new ConnectionRegistry;
  registry->InsertFront(Entry("a", 1));
  registry->InsertFront(Entry("b", 2));
  delete registry;
}

TEST_F(ConnectionRegistryTest, TheProcessRegistryIsGuardedByTheDriverLock) {
  DriverLockGuard lock;
  ConnectionRegistry& registry = Registry();
  std::size_t before = registry.Count();
  ASSERT_TRUE(registry.InsertFront(Entry("process", 77)));
  EXPECT_EQ(&Registry(), &registry);
  EXPECT_EQ(Registry().Count(), before + 1);
  EXPECT_TRUE(registry.RemoveByRfcHandle(77));
}

}  // namespace
}  // namespace r3::testing
