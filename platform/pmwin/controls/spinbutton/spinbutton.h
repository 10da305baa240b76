// Internals of the spin button: its value between two limits and how typed text and held arrows
// change it. Pure functions, tested without windows.
#pragma once

#include <pm/pmdef.h>

#include <optional>
#include <string>
#include <string_view>

namespace pm::win {

// The value a spin button holds. The limits may be given in either order; the value always lies
// between them.
struct SpinValue {
  LONG lower = 0, upper = 0, value = 0;

  void SetLimits(LONG upperLimit, LONG lowerLimit);
  void Set(LONG v);  // held within the limits
  // Spinning past a limit comes round to the other one, as a spin button's list does.
  void Spin(LONG steps);
  // A typed number within the limits; nothing for any other text.
  std::optional<LONG> Parse(std::string_view text) const;
  // A typed number of any size, held within the limits; nothing when the text is no number.
  std::optional<LONG> ParseClamped(std::string_view text) const;
  std::string Text() const { return std::to_string(value); }
};

// How many steps one repeat of a held arrow spins after it has been held this long: one, and with
// fast spinning twice as many for every further stretch of kFastSpinDoublingMs, up to a cap.
inline constexpr ULONG kFastSpinDoublingMs = 2000;
LONG SpinStepsAfter(ULONG heldMs, bool fastSpin);

}  // namespace pm::win
