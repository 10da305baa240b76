// The settings record: 44 bytes as they lie in the user profile, its defaults and ranges, and the
// rules for reading and writing the global `settings` (globals.h).
#pragma once

#include <brintel.h>
#include <pm/pm.h>

#include <atomic>
#include <cstddef>

typedef struct _SETTINGS {
  ULONG sound;             // alarm on a failed calculation and at the ends of the history
  ULONG selectAll;         // copying with nothing selected copies the whole result
  ULONG autoMinimize;      // copying the result minimises the window; the resume key is active
  ULONG clipboardButtons;  // the two clipboard buttons are shown (also used as 0/1 arithmetically)
  ULONG dynamicInfoLine;   // the information line is shown
  HOOKKEY resumeKey;       // the key that brings the minimised window back (8 bytes)
  LONG maxChars;           // text limit of the input field and size of every expression buffer
  LONG bufferElements;     // capacity of the expression history
  LONG decimalPoints;      // digits after the decimal point of a result
  LONG priorityLevel;      // level of the calculation thread in the idle-time class
} SETTINGS, *PSETTINGS;

static_assert(sizeof(SETTINGS) == 44 && offsetof(SETTINGS, resumeKey) == 20 &&
                  offsetof(SETTINGS, maxChars) == 28 && offsetof(SETTINGS, priorityLevel) == 40,
              "the settings record's byte layout is what the profile holds");

// The record's key in the profile, under the application name.
inline constexpr char kSettingsKey[] = "Settings";

inline constexpr SETTINGS kDefaultSettings = {1, 0, 0, 1, 1, {0, 0}, 2048, 10, 3, 0};
inline constexpr LONG kMaxCharsLimit = 8192;
inline constexpr LONG kBufferElementsLimit = 30;
inline constexpr LONG kDecimalPointsLimit = 30;
inline constexpr LONG kPriorityLevelLimit = 31;

// The calculation thread reads fields while the window thread may apply new values: each field is
// read and written whole, so a reader sees either its old or its new value.
template <typename T>
inline T ReadSetting(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
inline void WriteSetting(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Brings every field into its range: a flag that is not 0 counts as 1, a number is clamped.
// A record from a foreign or damaged profile thus never drives the program outside what it handles.
void NormalizeSettings(SETTINGS& record);

// Reads the profile entry into `record`: false, and `record` untouched, unless the entry is there and
// exactly cbRecord bytes long.
bool ReadProfileRecord(PCSZ appName, PCSZ keyName, PVOID record, ULONG cbRecord);

// Reads the record stored under the application name, key "Settings", into `settings`. A record
// that is missing or not exactly 44 bytes long leaves the defaults in force.
void LoadSettings(HAB hab);
// Writes the whole record under the application name, key "Settings" (a later copy's own resume key
// beside it, resumekey.h).
void StoreSettings(HAB hab);
