/*
 * Tracks the bytes held for request bodies being read: each BodyClaim grows its share of one
 * BodyBudget as its body arrives, and hands all of it back when destroyed.
 */
#include "platform/body_budget.h"

#include <algorithm>
#include <string>

namespace qs::platform {

bool BodyBudget::take(MainThread, std::size_t bytes) {
  // Compared against the remaining room rather than adding, so taken_ + bytes cannot overflow.
  if (bytes > total_ - taken_) return false;
  taken_ += bytes;
  return true;
}

void BodyBudget::give_back(MainThread, std::size_t bytes) { taken_ -= std::min(bytes, taken_); }

BodyClaim::BodyClaim(std::shared_ptr<BodyBudget> budget, std::size_t limit, std::size_t announced)
    : budget_(std::move(budget)), limit_(limit), announced_(std::min(announced, limit)) {}

BodyClaim::~BodyClaim() { budget_->give_back(MainThread::adopt(), taken_); }

std::optional<Error> BodyClaim::admit(MainThread main, std::size_t size) {
  if (size > limit_) return Error{"the request body is larger than " + std::to_string(limit_) + " bytes"};
  std::size_t wanted = 0;
  if (announced_) {
    if (size > announced_)
      return Error{"the request body is longer than the " + std::to_string(announced_) + " bytes it announced"};
    wanted = announced_;
  } else {
    // With no announced length and a 256 MiB limit, say, 64 KiB is claimed at first, and the full
    // 256 MiB once 65537 bytes have arrived.
    wanted = size <= kFirstChunk ? std::min(kFirstChunk, limit_) : limit_;
  }
  if (wanted <= taken_) return std::nullopt;
  if (!budget_->take(main, wanted - taken_))
    return Error{"the request bodies being read at one time would pass " + std::to_string(budget_->total()) + " bytes"};
  taken_ = wanted;
  return std::nullopt;
}

}  // namespace qs::platform
