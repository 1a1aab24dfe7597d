// Samples of one figure and the way every figure is printed: measured in alternating rounds
// beside its baseline (ours, baseline, ours, baseline ...), each side as its median with the
// spread of its rounds, and the ratio of the two medians.
#pragma once

#include <string>
#include <vector>

namespace qs::bench {

class Series {
 public:
  void add(double value) { values_.push_back(value); }
  bool empty() const { return values_.empty(); }
  std::size_t size() const { return values_.size(); }
  double median() const;
  double low() const;
  double high() const;

 private:
  std::vector<double> values_;
};

/** Runs `ours` and `baseline` one after the other, `pairs` times. */
template <class Ours, class Baseline>
void alternate(int pairs, Ours&& ours, Baseline&& baseline) {
  for (int i = 0; i < pairs; ++i) {
    ours();
    baseline();
  }
}

/** "312 ms (298-340)": the median and the lowest and highest round. */
std::string show(const Series& series, const std::string& unit, int decimals = 0);

/** One line: the figure beside its baseline, and their ratio. */
void print_beside(const std::string& figure, const Series& ours, const std::string& baseline, const Series& base,
                  const std::string& unit, int decimals = 0);

/** One line for a figure measured against a goal rather than a baseline. */
void print_against(const std::string& figure, const Series& ours, const std::string& goal, const std::string& unit,
                   int decimals = 0);

/** 7038623 -> "7,038,623". */
std::string grouped(long long value);

}  // namespace qs::bench
