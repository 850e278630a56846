#include <gtest/gtest.h>

#include "link/LoginGuard.h"

namespace bw {
namespace {

constexpr uint32_t kMinute = 60 * 1000;

TEST(LoginGuardTest, FifthFailureWithinTenMinutesBlocksForTenMinutes) {
  LoginGuard guard;
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(guard.RecordFailure("10.0.0.1", i * 2 * kMinute));
    EXPECT_FALSE(guard.IsBlocked("10.0.0.1", i * 2 * kMinute));
  }
  const uint32_t fifth = 9 * kMinute;
  EXPECT_TRUE(guard.RecordFailure("10.0.0.1", fifth));  // reported once
  EXPECT_FALSE(guard.RecordFailure("10.0.0.1", fifth + 1));
  EXPECT_TRUE(guard.IsBlocked("10.0.0.1", fifth + 10 * kMinute - 1));
  EXPECT_FALSE(guard.IsBlocked("10.0.0.2", fifth));  // others are served
  EXPECT_FALSE(guard.IsBlocked("10.0.0.1", fifth + 10 * kMinute));
  // After the block the count starts again.
  EXPECT_FALSE(guard.RecordFailure("10.0.0.1", fifth + 10 * kMinute));
}

TEST(LoginGuardTest, FailuresOlderThanTheWindowDoNotCount) {
  LoginGuard guard;
  // One failure every 2.5 minutes: never five within ten minutes.
  for (int i = 0; i < 20; ++i) {
    const uint32_t now = static_cast<uint32_t>(i * 150'000);
    EXPECT_FALSE(guard.RecordFailure("a", now)) << i;
    EXPECT_FALSE(guard.IsBlocked("a", now));
  }
}

TEST(LoginGuardTest, GoodLoginClearsTheCount) {
  LoginGuard guard;
  for (int i = 0; i < 4; ++i) guard.RecordFailure("a", i);
  guard.RecordSuccess("a");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(guard.RecordFailure("a", 10 + i));
  EXPECT_TRUE(guard.RecordFailure("a", 20));
}

TEST(LoginGuardTest, CountsAcrossTheTickWrap) {
  LoginGuard guard;
  const uint32_t start = 0xFFFFFFFFu - 2 * kMinute;
  for (int i = 0; i < 4; ++i) guard.RecordFailure("a", start + i * kMinute);
  EXPECT_TRUE(guard.RecordFailure("a", start + 4 * kMinute));  // wrapped
  EXPECT_TRUE(guard.IsBlocked("a", start + 13 * kMinute));
  EXPECT_FALSE(guard.IsBlocked("a", start + 14 * kMinute + 1));
}

TEST(LoginGuardTest, ManyAddressesKeepTheTableBounded) {
  LoginGuard guard;
  for (int i = 0; i < 4; ++i) guard.RecordFailure("first", i);
  for (size_t i = 0; i < LoginGuard::kMaxAddresses; ++i)
    guard.RecordFailure("addr" + std::to_string(i), 100 + i);
  // "first" was the oldest and has been forgotten: it starts from one.
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(guard.RecordFailure("first", 1'000'000 + i));
}

}  // namespace
}  // namespace bw
