// How many bytes of request bodies the host holds while it reads them. Bodies are read off the
// main thread side by side; each may be as long as its limit, and a page that sends several at
// once, with lengths that lie, must not make the host hold many times that.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "base/error.h"
#include "platform/main_thread.h"

namespace qs::platform {

/// The bytes of request bodies being read at one time, shared by every read that claims from
/// it. Main thread only.
class BodyBudget {
 public:
  explicit BodyBudget(std::size_t total) : total_(total) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  /// Takes `bytes` when they fit beside what is taken already; otherwise takes nothing.
  [[nodiscard]] bool take(MainThread, std::size_t bytes);
  void give_back(MainThread, std::size_t bytes);
  [[nodiscard]] std::size_t taken() const { return taken_; }
  [[nodiscard]] std::size_t total() const { return total_; }

 private:
  std::size_t total_;
  std::size_t taken_ = 0;
};

/// One body's claim on the budget while it is read: the length it announced, before anything is
/// read, and no more (only a body sent by hand can be longer than the bridge said); or, for a
/// body that announced nothing, a first small chunk, and its whole limit at once when it grows
/// beyond that. A claim that does not fit refuses the body there, before much of it is read.
/// The claim goes back when it ends. Main thread only.
class BodyClaim {
 public:
  static constexpr std::size_t kFirstChunk = 64u * 1024u;

  /// `announced` 0: the body announced no length.
  BodyClaim(std::shared_ptr<BodyBudget> budget, std::size_t limit, std::size_t announced);
  ~BodyClaim();
  BodyClaim(const BodyClaim&) = delete;
  BodyClaim& operator=(const BodyClaim&) = delete;

  /// Whether the body may be read on once `size` bytes of it have arrived (0: before anything is
  /// read): nothing when it may, else the refusal the page receives.
  [[nodiscard]] std::optional<Error> admit(MainThread, std::size_t size);
  [[nodiscard]] std::size_t announced() const { return announced_; }

 private:
  std::shared_ptr<BodyBudget> budget_;
  std::size_t limit_;
  std::size_t announced_;
  std::size_t taken_ = 0;
};

}  // namespace qs::platform
