// The spin button's value: limits, spinning round, typed numbers and fast spinning.
#include "pmwin/controls/spinbutton/spinbutton.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pm::win {

void SpinValue::SetLimits(LONG upperLimit, LONG lowerLimit) {
  // Sorting comes first because std::clamp in Set needs lower <= upper.
  lower = std::min(upperLimit, lowerLimit);
  upper = std::max(upperLimit, lowerLimit);
  // A value outside the new limits moves to the nearer one: 50 under 0..10 becomes 10.
  Set(value);
}

void SpinValue::Set(LONG v) {
  value = std::clamp(v, lower, upper);
}

void SpinValue::Spin(LONG steps) {
  // Both limits count, so 1..12 spans 12; long long keeps far-apart limits from overflowing.
  long long span = static_cast<long long>(upper) - lower + 1;
  long long offset = (static_cast<long long>(value) - lower + steps) % span;
  // The remainder takes the sign of the offset: in 1..12, one step down from 1 gives -1, then 11,
  // hence 12.
  if (offset < 0) offset += span;
  value = static_cast<LONG>(lower + offset);
}

namespace {

std::optional<long long> ParseNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string s(text);
  if (s.empty() || s.size() > 20) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i) {
    // A sign counts only in front of something else, so "-" alone is refused.
    bool sign = i == 0 && (s[i] == '-' || s[i] == '+') && s.size() > 1;
    if (!sign && !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  }
  // strtoll leaves errno alone on success, so an old ERANGE would reject a good number.
  errno = 0;
  long long n = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return n;
}

}  // namespace

std::optional<LONG> SpinValue::Parse(std::string_view text) const {
  std::optional<long long> n = ParseNumber(text);
  if (!n || *n < lower || *n > upper) return std::nullopt;
  return static_cast<LONG>(*n);
}

std::optional<LONG> SpinValue::ParseClamped(std::string_view text) const {
  std::optional<long long> n = ParseNumber(text);
  if (!n) return std::nullopt;
  // Clamped before narrowing, so a large number cannot wrap.
  return static_cast<LONG>(std::clamp<long long>(*n, lower, upper));
}

LONG SpinStepsAfter(ULONG heldMs, bool fastSpin) {
  if (!fastSpin) return 1;
  // Held 5000 ms: two doublings, 4 steps; from 12000 ms on, 64.
  ULONG doublings = std::min<ULONG>(heldMs / kFastSpinDoublingMs, 6);
  return LONG{1} << doublings;
}

}  // namespace pm::win
