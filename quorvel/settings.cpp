// The settings record's range rules and its place in the user profile.
#include "settings.h"

#include <algorithm>
#include <cstring>

#include "globals.h"
#include "quorvel.h"

namespace {

// Keeps one settings record in the user profile under the application name. Loading fills a local
// copy, normalizes it and only then overwrites the global, so a missing record, a wrong size or a
// failed read changes nothing. Storing writes the global's bytes as they stand.
constexpr PCSZ kSettingsKey = "Settings";

void NormalizeFlag(ULONG& flag) {
  flag = flag != 0 ? 1 : 0;
}
// The lower bound is 0 for each number: a maxChars of -5 becomes 0, and 9000 becomes 8192.
void Clamp(LONG& value, LONG high) {
  value = std::clamp(value, LONG{0}, high);
}

}  // namespace

void NormalizeSettings(SETTINGS& record) {
  for (ULONG* flag : {&record.sound, &record.selectAll, &record.autoMinimize, &record.clipboardButtons,
                      &record.dynamicInfoLine}) {
    NormalizeFlag(*flag);
  }
  Clamp(record.maxChars, kMaxCharsLimit);
  Clamp(record.bufferElements, kBufferElementsLimit);
  Clamp(record.decimalPoints, kDecimalPointsLimit);
  Clamp(record.priorityLevel, kPriorityLevelLimit);
}

void LoadSettings(HAB hab) {
  std::string appName = LoadProgramString(hab, IDS_APPNAME);
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, appName.c_str(), kSettingsKey, &size) ||
      size != sizeof(SETTINGS))
    return;
  SETTINGS stored{};
  // Goes in as the room available and comes back as the bytes read, hence the second size check.
  size = sizeof stored;
  if (!PrfQueryProfileData(HINI_USERPROFILE, appName.c_str(), kSettingsKey, &stored, &size) ||
      size != sizeof stored)
    return;
  NormalizeSettings(stored);
  std::memcpy(&settings, &stored, sizeof settings);
}

void StoreSettings(HAB hab) {
  std::string appName = LoadProgramString(hab, IDS_APPNAME);
  SETTINGS record;
  std::memcpy(&record, &settings, sizeof record);
  PrfWriteProfileData(HINI_USERPROFILE, appName.c_str(), kSettingsKey, &record, sizeof record);
}
