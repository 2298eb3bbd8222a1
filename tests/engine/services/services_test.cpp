/*
 * Checks that the static Services calls reach the very objects of the installed provider, and that
 * a database write made through them succeeds.
 */
#include "engine/services/services.h"

#include <gtest/gtest.h>

#include "tests/engine/services/services_fixture.h"

namespace engine {
namespace {

TEST(Services, TheInstalledProviderAnswersUntilShutdown) {
  testing_support::ScratchDir dir;
  auto local = std::make_unique<LocalServices>(dir.str());
  // Install takes ownership; this pointer is kept to compare addresses and must not be used after
  // Shutdown.
  LocalServices* raw = local.get();
  Services::Install(std::move(local));
  EXPECT_EQ(&Services::provider(), raw);
  EXPECT_EQ(&Services::storage(), &raw->storage());
  EXPECT_NE(Services::auth(), nullptr);

  Services::database().setDatabaseUrl("https://example.invalid/db");
  EXPECT_EQ(Services::database().databaseUrl(), "https://example.invalid/db");
  auto set = Services::database().RootReference().Child("k").SetValueAsync(int64_t(1));
  ASSERT_TRUE(set.Wait(kTaskTimeout));
  EXPECT_TRUE(set.isSucceeded()) << set.error();
  Services::Shutdown();
}

}  // namespace
}  // namespace engine
