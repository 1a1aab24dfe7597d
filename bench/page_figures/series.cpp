/*
 * Reduces a Series of per-round samples to its median, lowest and highest value, and formats them
 * into single report lines that set a figure beside a baseline or a goal. It also groups an
 * integer's digits with commas. The median sorts a copy, so values_ keeps its insertion order.
 * Every accessor returns 0 for an empty series, and show prints "no rounds" for one.
 */
#include "series.h"

#include <algorithm>
#include <cstdio>

namespace qs::bench {

namespace {

std::vector<double> sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

std::string number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

double Series::median() const {
  if (values_.empty()) return 0;
  const auto v = sorted(values_);
  const std::size_t mid = v.size() / 2;
  // For an even count the two middle values are averaged: {1,2,3,4} gives mid 2 and (2+3)/2 = 2.5.
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

double Series::low() const { return values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end()); }
double Series::high() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }

std::string show(const Series& series, const std::string& unit, int decimals) {
  if (series.empty()) return "no rounds";
  // An empty unit or "%" gets no space before it ("12%"), and any other unit gets one ("312 ms").
  const std::string space = unit.empty() || unit == "%" ? "" : " ";
  return number(series.median(), decimals) + space + unit + " (" + number(series.low(), decimals) + "-" +
         number(series.high(), decimals) + ")";
}

void print_beside(const std::string& figure, const Series& ours, const std::string& baseline, const Series& base,
                  const std::string& unit, int decimals) {
  char ratio[32] = "n/a";
  // The ratio stays "n/a" when the baseline median is zero or negative, or ours is negative, so it
  // never divides by zero.
  if (base.median() > 0 && ours.median() >= 0) std::snprintf(ratio, sizeof ratio, "%.2f", ours.median() / base.median());
  // The round count printed is the smaller of the two series' sizes.
  std::printf("%s: %s | %s: %s | ratio %s | %zu rounds each\n", figure.c_str(), show(ours, unit, decimals).c_str(),
              baseline.c_str(), show(base, unit, decimals).c_str(), ratio, std::min(ours.size(), base.size()));
  std::fflush(stdout);
}

void print_against(const std::string& figure, const Series& ours, const std::string& goal, const std::string& unit,
                   int decimals) {
  std::printf("%s: %s | goal %s | %zu rounds\n", figure.c_str(), show(ours, unit, decimals).c_str(), goal.c_str(),
              ours.size());
  std::fflush(stdout);
}

std::string grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Commas are inserted from the right so earlier offsets stay valid: "7038623" gets one at 4,
  // then at 1, giving "7,038,623".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return value < 0 ? "-" + digits : digits;
}

}  // namespace qs::bench
