// How much slower this machine runs the tests than the one their limits were written for (eight
// free cores), measured once per test program: the limits of every wait are stretched by it,
// so a machine with fewer cores or under other load gives the product the time it needs
// instead of failing, while a fast one fails as soon as before.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace qs::testing {

namespace detail {

// Four threads of fixed arithmetic: their wall time tells both how many cores there are to run
// on and how much of them other work leaves.
inline double calibration_ms() {
  const auto burst = [](std::uint64_t seed) {
    std::uint64_t x = seed | 1, sum = 0;
    for (int i = 0; i < 10'000'000; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      sum += x >> 60;
    }
    return sum;
  };
  std::vector<double> rounds;
  volatile std::uint64_t kept = 0;  // so that the arithmetic is done at all
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> sums(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < sums.size(); ++t) threads.emplace_back([&, t] { sums[t] = burst(t + 88172645463325252ull); });
    for (auto& thread : threads) thread.join();
    rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    for (const auto sum : sums) kept = kept + sum;
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

}  // namespace detail

/// The calibration's time on the machine the limits were written for.
inline constexpr double kReferenceCalibrationMs = 22;

/// At least 1, at most 20; QS_TEST_SLOWNESS sets it instead of the measurement.
inline double slowness() {
  static const double factor = [] {
    if (const char* set = std::getenv("QS_TEST_SLOWNESS"); set && *set) return std::clamp(std::atof(set), 1.0, 20.0);
    return std::clamp(detail::calibration_ms() / kReferenceCalibrationMs, 1.0, 20.0);
  }();
  return factor;
}

/// A wait's limit as written, stretched to this machine.
template <class Rep, class Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> limit) {
  return std::chrono::milliseconds(
      static_cast<std::int64_t>(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()) *
                                slowness()));
}

/// Polls `done` on the test's side (a file, a dialog, a process) until it holds, within `limit`
/// stretched to this machine; answers whether it came to hold.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace qs::testing
