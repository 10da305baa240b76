// builtins.cpp: the suggestion of a built-in name for a mistyped one.
#include "builtins.h"

#include <algorithm>
#include <array>

namespace expeval {

namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Optimal string alignment distance (Levenshtein plus swapped neighbours), case-blind; both texts short.
std::size_t typingDistance(std::string_view a, std::string_view b) {
  constexpr std::size_t kMax = 16;
  std::array<std::array<std::size_t, kMax + 1>, kMax + 1> d{};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::size_t sharedStart(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && lower(a[n]) == lower(b[n])) ++n;
  return n;
}

}  // namespace

const Builtin* suggestBuiltin(std::string_view unknown) {
  // Longer texts are no slip of the fingers; they also keep the distance table small.
  if (unknown.size() > 12) return nullptr;
  const Builtin* best = nullptr;
  std::size_t bestDistance = 0;
  std::size_t bestShared = 0;
  for (const Builtin& b : kBuiltins) {
    std::string_view name = b.name;
    if (name.empty() || name[0] < 'a' || name[0] > 'z') continue;  // an operator sign, or the ∜ sign
    std::size_t distance = typingDistance(unknown, name);
    // Short names allow one slip, longer ones two; a one-letter name is only suggested for its other
    // case, and nothing for a text sharing no letter.
    std::size_t shorter = std::min(name.size(), unknown.size());
    std::size_t allowed = name.size() <= 1 ? 0 : (shorter <= 3 ? 1 : 2);
    if (distance > allowed || distance >= unknown.size()) continue;
    // Among equally near names, the one sharing the longer start: "sinn" is sin rather than sign.
    std::size_t shared = sharedStart(unknown, name);
    if (!best || distance < bestDistance || (distance == bestDistance && shared > bestShared)) {
      best = &b;
      bestDistance = distance;
      bestShared = shared;
    }
  }
  return best;
}

}  // namespace expeval
