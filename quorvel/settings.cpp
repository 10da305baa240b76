// The settings record's range rules and its place in the user profile.
#include "settings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "globals.h"
#include "quorvel.h"
#include "resumekey.h"

namespace {

void NormalizeFlag(ULONG& flag) {
  flag = flag != 0 ? 1 : 0;
}
void Clamp(LONG& value, LONG high) {
  value = std::clamp(value, LONG{0}, high);
}

}  // namespace

void NormalizeSettings(SETTINGS& record) {
  // LayOutClient multiplies by the clipboardButtons flag, so a stored 2 would double the button
  // columns if it were not brought to 1. resumeKey is left as stored.
  for (ULONG* flag : {&record.sound, &record.selectAll, &record.autoMinimize, &record.clipboardButtons,
                      &record.dynamicInfoLine}) {
    NormalizeFlag(*flag);
  }
  Clamp(record.maxChars, kMaxCharsLimit);
  Clamp(record.bufferElements, kBufferElementsLimit);
  Clamp(record.decimalPoints, kDecimalPointsLimit);
  Clamp(record.priorityLevel, kPriorityLevelLimit);
}

bool ReadProfileRecord(PCSZ appName, PCSZ keyName, PVOID record, ULONG cbRecord) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, appName, keyName, &size) || size != cbRecord) return false;
  // A temporary buffer takes the data, so a failed or short second read leaves the caller's record
  // untouched.
  std::vector<BYTE> stored(cbRecord);
  if (!PrfQueryProfileData(HINI_USERPROFILE, appName, keyName, stored.data(), &size) || size != cbRecord) {
    return false;
  }
  std::memcpy(record, stored.data(), cbRecord);
  return true;
}

void LoadSettings(HAB hab) {
  std::string appName = LoadProgramString(hab, IDS_APPNAME);
  SETTINGS stored{};
  if (!ReadProfileRecord(appName.c_str(), kSettingsKey, &stored, sizeof stored)) return;
  // Done before the copy, so the global never receives an out-of-range number from the profile.
  NormalizeSettings(stored);
  std::memcpy(&settings, &stored, sizeof settings);
}

void StoreSettings(HAB hab) {
  std::string appName = LoadProgramString(hab, IDS_APPNAME);
  SETTINGS record;
  std::memcpy(&record, &settings, sizeof record);
  // Must precede the write: in a later copy it puts the key already stored for the first copy back
  // into the local record, while the global keeps this copy's own.
  StoreOwnResumeKey(appName.c_str(), record);
  PrfWriteProfileData(HINI_USERPROFILE, appName.c_str(), kSettingsKey, &record, sizeof record);
}
