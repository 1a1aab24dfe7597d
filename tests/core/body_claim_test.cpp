// What a body being read may hold of the bytes shared by every body in flight: the rules that
// keep bodies sent side by side, with lengths that lie, from adding up to many times one limit.
#include <gtest/gtest.h>

#include "platform/body_budget.h"

namespace qs::platform {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kLimit = 256 * kKiB;
constexpr std::size_t kTotal = 320 * kKiB;
const std::string kOverBudget = "the request bodies being read at one time would pass 327680 bytes";

std::string refusal(const std::optional<Error>& error) { return error ? error->text : "admitted"; }

class BodyClaims : public ::testing::Test {
 protected:
  std::shared_ptr<BodyBudget> budget = std::make_shared<BodyBudget>(kTotal);
  MainThread main = MainThread::adopt();
};

TEST_F(BodyClaims, AnAnnouncedBodyIsReadToItsLengthAndNoFurther) {
  BodyClaim claim(budget, kLimit, 200 * kKiB);
  EXPECT_EQ(refusal(claim.admit(main, 0)), "admitted");
  EXPECT_EQ(budget->taken(), 200 * kKiB);  // all of it, before anything is read
  EXPECT_EQ(refusal(claim.admit(main, 200 * kKiB)), "admitted");
  EXPECT_EQ(refusal(claim.admit(main, 200 * kKiB + 1)), "the request body is longer than the 204800 bytes it announced");
}

TEST_F(BodyClaims, ABodyThatDoesNotFitBesideTheOthersIsRefusedBeforeItIsRead) {
  auto first = std::make_unique<BodyClaim>(budget, kLimit, 200 * kKiB);
  ASSERT_EQ(refusal(first->admit(main, 0)), "admitted");
  BodyClaim second(budget, kLimit, 200 * kKiB);
  EXPECT_EQ(refusal(second.admit(main, 0)), kOverBudget);
  // Small ones still fit beside it.
  BodyClaim small(budget, kLimit, 10 * kKiB);
  EXPECT_EQ(refusal(small.admit(main, 0)), "admitted");
  first.reset();  // its read ended
  BodyClaim third(budget, kLimit, 200 * kKiB);
  EXPECT_EQ(refusal(third.admit(main, 0)), "admitted");
}

TEST_F(BodyClaims, ABodyThatAnnouncedNothingClaimsItsWholeLimitOnceItGrows) {
  BodyClaim first(budget, kLimit, 0);
  EXPECT_EQ(refusal(first.admit(main, 0)), "admitted");
  EXPECT_EQ(refusal(first.admit(main, BodyClaim::kFirstChunk)), "admitted");
  EXPECT_EQ(budget->taken(), BodyClaim::kFirstChunk);
  EXPECT_EQ(refusal(first.admit(main, BodyClaim::kFirstChunk + 1)), "admitted");
  EXPECT_EQ(budget->taken(), kLimit);
  // A second one fits its first chunk beside it, and is refused when it grows.
  BodyClaim second(budget, kLimit, 0);
  EXPECT_EQ(refusal(second.admit(main, BodyClaim::kFirstChunk)), "admitted");
  EXPECT_EQ(refusal(second.admit(main, BodyClaim::kFirstChunk + 1)), kOverBudget);
  EXPECT_EQ(refusal(first.admit(main, kLimit + 1)), "the request body is larger than 262144 bytes");
}

TEST_F(BodyClaims, EveryClaimGoesBackWhenItsReadEnds) {
  {
    BodyClaim announced(budget, kLimit, 100 * kKiB);
    BodyClaim grown(budget, kLimit, 0);
    BodyClaim refused(budget, kLimit, 300 * kKiB);
    ASSERT_EQ(refusal(announced.admit(main, 0)), "admitted");
    ASSERT_EQ(refusal(grown.admit(main, 50 * kKiB)), "admitted");
    ASSERT_EQ(refusal(refused.admit(main, 0)), kOverBudget);
  }
  EXPECT_EQ(budget->taken(), 0u);
}

}  // namespace
}  // namespace qs::platform
