/*
 * Runs the shared record cases on an in-memory store, then makes that store fail in ways the cases
 * do not. UseStore points the record functions at the fixture's store and one gamedir value is
 * written before any fault is set, so each test starts from a working record. Whatever fails, the
 * store must end with no key left open and none closed twice.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "fake_store.h"
#include "install_record.h"
#include "installer_state.h"
#include "record_cases.h"

namespace {

TEST(RecordCases, InMemoryStore) {
  FakeStore store;
  RunRecordCases(store);
  EXPECT_EQ(store.openKeys(), 0);
  EXPECT_EQ(store.badCloses(), 0);
}

struct RecordFaultTest : ::testing::Test {
  FakeStore store;
  void SetUp() override {
    UseStore(&store);
    ASSERT_EQ(WriteRecordValue("C:\\Games\\Dexo\\", "software\\Dexo\\Title", "gamedir"), 1);
  }
  void TearDown() override {
    EXPECT_EQ(store.openKeys(), 0) << "a key was left open";
    EXPECT_EQ(store.badCloses(), 0) << "a key was closed that was not open";
  }
};

// Every operation on every way out: a refused root, a refused key, a failing
// query or store. Each must give 0 and close what it opened.
TEST_F(RecordFaultTest, EveryFailureGivesZeroAndClosesItsKeys) {
  const struct {
    const char* name;
    const char* refused;
    bool failQueryInfo;
    bool failSetValue;
  } faults[] = {
      {"root refused", "", false, false},
      {"record key refused", "software\\dexo\\title", false, false},
      {"key information fails", 0, true, false},
      {"storing fails", 0, false, true},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    // Each row replaces the faults of the one before, so only one kind of fault is active at a
    // time.
    store.refused.clear();
    if (f.refused) store.refused.insert(f.refused);
    store.failQueryInfo = f.failQueryInfo;
    store.failSetValue = f.failSetValue;
    char buffer[kPathSize];
    // Only a refused key stops a read. With storing failing, for example, the read gives 1, the
    // write 0 and DeleteKeyIfEmpty 1.
    bool readable = !f.refused;
    EXPECT_EQ(ReadRecordValue(buffer, "software\\Dexo\\Title", "gamedir", kPathSize), readable ? 1 : 0);
    EXPECT_EQ(WriteRecordValue("x", "software\\Dexo\\Title", "other"), readable && !f.failSetValue ? 1 : 0);
    // The key still holds values, so a 1 here means it was examined and kept. That leaves the
    // record in place for the next row.
    EXPECT_EQ(DeleteKeyIfEmpty("software\\Dexo\\Title"), readable && !f.failQueryInfo ? 1 : 0);
    EXPECT_EQ(store.openKeys(), 0);
  }
  store.refused.clear();
  store.failQueryInfo = store.failSetValue = false;
  store.refused.insert("software\\dexo\\title");
  EXPECT_EQ(DeleteRecordValue("software\\Dexo\\Title", "gamedir"), 0);
}

TEST_F(RecordFaultTest, WriteThatCanNeitherOpenNorCreateTheKeyStoresNothing) {
  store.refused.insert("software\\dexonew");
  EXPECT_EQ(WriteRecordValue("x", "software\\DexoNew\\Title", "gamedir"), 0);
  EXPECT_FALSE(store.HasKey("software\\DexoNew"));
  EXPECT_FALSE(store.HasKey("software\\DexoNew\\Title"));
}

TEST_F(RecordFaultTest, DeleteInstallRecordCarriesOnPastAKeyThatCannotBeExamined) {
  // DeleteInstallRecord takes no arguments and finds the record through these two globals.
  strcpy(RecordKeyPath, "software\\Dexo\\Title");
  strcpy(BrandKeyPath, "software\\Dexo");
  store.failQueryInfo = true;
  DeleteInstallRecord();
  char buffer[kPathSize];
  EXPECT_EQ(ReadRecordValue(buffer, RecordKeyPath, "gamedir", kPathSize), 0);
  // The values go, but a key that cannot be examined is not known to be empty, so it stays.
  EXPECT_TRUE(store.HasKey("software\\Dexo\\Title"));
}

}  // namespace
