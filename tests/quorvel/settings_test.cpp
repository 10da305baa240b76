// The settings record: its range rules, its defaults, and its 44 bytes in the profile as the
// program reads them at start and writes them at close.
#include <array>
#include <cstdint>
#include <cstring>

#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

using Record = std::array<unsigned char, 44>;

// The record's fields by their offsets in the stored bytes.
enum Offset : size_t {
  // Each field takes four bytes except the key flags, one byte at 24. The bytes at 25 to 27 have
  // no name here, so kMaxChars starts at 28, and kPriorityLevel at 40 plus its four bytes ends the
  // record at 44.
  kSound = 0,
  kSelectAll = 4,
  kAutoMinimize = 8,
  kClipboardButtons = 12,
  kDynamicInfoLine = 16,
  kKeyCode = 20,
  kKeyFlags = 24,
  kMaxChars = 28,
  kBufferElements = 32,
  kDecimalPoints = 36,
  kPriorityLevel = 40,
};

// Copies four bytes out instead of casting the pointer, which would break the aliasing rules.
// Nothing checks the offset, so it must be 40 at most for the read to stay inside the record.
int32_t At(const Record& r, size_t offset) {
  int32_t value;
  std::memcpy(&value, r.data() + offset, sizeof value);
  return value;
}

// Writes four bytes. Used with kKeyFlags it would also overwrite bytes 25 to 27, which is why the
// flags are set through the array index instead.
void Put(Record& r, size_t offset, int32_t value) {
  std::memcpy(r.data() + offset, &value, sizeof value);
}

// The defaults as bytes, with a resume key and distinct values in the three bytes after its flags.
Record MarkedDefaults() {
  // Zeroed first, so the fields not put below (selectAll, autoMinimize and priorityLevel) hold 0,
  // their default.
  Record r{};
  Put(r, kSound, 1);
  Put(r, kClipboardButtons, 1);
  Put(r, kDynamicInfoLine, 1);
  Put(r, kKeyCode, 0x00200000 | 'q');
  r[kKeyFlags] = 0x45;
  r[25] = 0xA5;
  r[26] = 0x5A;
  r[27] = 0xC3;
  Put(r, kMaxChars, 2048);
  Put(r, kBufferElements, 10);
  Put(r, kDecimalPoints, 3);
  return r;
}

// Takes the record's memory whole, so a comparison also covers the three bytes after the flags,
// which comparing field by field would miss.
Record BytesOf(const SETTINGS& s) {
  Record r;
  std::memcpy(r.data(), &s, sizeof r);
  return r;
}

// ---- Range rules --------------------------------------------------------------------------------------

TEST(NormalizeSettingsTest, FlagsBecomeOneAndNumbersAreClamped) {
  struct Case {
    const char* field;
    size_t offset;
    int32_t stored, expected;
  };
  // Numbers are tried at a limit and just beyond it: 30 stays 30 and 31 becomes 30 for
  // bufferElements. The flag value 0x100 has a zero low byte, so a rule that looked at that byte
  // alone would turn it into 0 instead of 1.
  const Case cases[] = {
      {"sound", kSound, 5, 1},
      {"sound", kSound, 0, 0},
      {"selectAll", kSelectAll, -1, 1},
      {"autoMinimize", kAutoMinimize, 2, 1},
      {"clipboardButtons", kClipboardButtons, 0x100, 1},
      {"dynamicInfoLine", kDynamicInfoLine, 0, 0},
      {"maxChars", kMaxChars, -3, 0},
      {"maxChars", kMaxChars, 9000, 8192},
      {"maxChars", kMaxChars, 8192, 8192},
      {"maxChars", kMaxChars, 0, 0},
      {"bufferElements", kBufferElements, 31, 30},
      {"bufferElements", kBufferElements, -1, 0},
      {"bufferElements", kBufferElements, 30, 30},
      {"decimalPoints", kDecimalPoints, 31, 30},
      {"decimalPoints", kDecimalPoints, INT32_MIN, 0},
      {"decimalPoints", kDecimalPoints, 0, 0},
      {"priorityLevel", kPriorityLevel, 32, 31},
      {"priorityLevel", kPriorityLevel, -1, 0},
      {"priorityLevel", kPriorityLevel, 31, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.stored);
    // Each case starts from a fresh record and changes one field. Comparing all 44 bytes
    // afterwards then also shows that normalising left the other fields and the marked bytes
    // alone.
    Record stored = MarkedDefaults();
    Put(stored, c.offset, c.stored);
    SETTINGS record;
    std::memcpy(&record, stored.data(), sizeof record);
    NormalizeSettings(record);
    Record expected = stored;
    Put(expected, c.offset, c.expected);
    EXPECT_EQ(BytesOf(record), expected);
  }
}

// ---- The record in the profile ------------------------------------------------------------------------

class SettingsRecordTest : public AppTest {
 protected:
  // Returns void because ASSERT_TRUE leaves the function with a plain return. A failure therefore
  // ends this helper but not the test that called it.
  static void StoreBytes(const void* bytes, ULONG size) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", const_cast<void*>(bytes), size));
  }
  static void StoreRecord(const Record& r) { StoreBytes(r.data(), ULONG(r.size())); }

  static ULONG StoredSize() {
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "Settings", &size));
    return size;
  }
  // The size goes in as the buffer's room and comes back as the number of bytes copied, so a
  // shorter value fails the second check. Tests ask StoredSize first to pin the stored length
  // itself.
  static Record StoredRecord() {
    Record r{};
    ULONG size = ULONG(r.size());
    EXPECT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "Settings", r.data(), &size));
    EXPECT_EQ(size, r.size());
    return r;
  }
};

TEST_F(SettingsRecordTest, FirstStartRunsWithTheDefaults) {
  Start();
  EXPECT_EQ(settings.sound, 1u);
  EXPECT_EQ(settings.selectAll, 0u);
  EXPECT_EQ(settings.autoMinimize, 0u);
  EXPECT_EQ(settings.clipboardButtons, 1u);
  EXPECT_EQ(settings.dynamicInfoLine, 1u);
  EXPECT_EQ(settings.resumeKey.keyCode, 0u);
  EXPECT_EQ(settings.resumeKey.keyFlags, 0);
  EXPECT_EQ(settings.maxChars, 2048);
  EXPECT_EQ(settings.bufferElements, 10);
  EXPECT_EQ(settings.decimalPoints, 3);
  EXPECT_EQ(settings.priorityLevel, 0);
  // The client window keeps the address of the global record itself, not of a copy, so both ways
  // of reaching the settings see the same values.
  EXPECT_EQ(WinQueryWindowPtr(app.client, QWL_USER), &settings);
  EXPECT_TRUE(WinIsWindowVisible(hwndDIL));
  Calculate("1/3");
  EXPECT_EQ(Text(Output()), "0.333");
}

// Closing writes the record as it lies in memory: 44 bytes, the fields in their fixed order.
TEST_F(SettingsRecordTest, CloseWritesAll44BytesInOrder) {
  Start();
  WriteSetting(settings.sound, ULONG(0));
  WriteSetting(settings.selectAll, ULONG(1));
  WriteSetting(settings.clipboardButtons, ULONG(0));
  settings.resumeKey = HOOKKEY{0x00520000 | 'R', 0x12};
  WriteSetting(settings.maxChars, LONG(100));
  WriteSetting(settings.bufferElements, LONG(7));
  WriteSetting(settings.decimalPoints, LONG(9));
  WriteSetting(settings.priorityLevel, LONG(12));
  Close();
  ASSERT_EQ(StoredSize(), 44u);
  Record r = StoredRecord();
  EXPECT_EQ(At(r, kSound), 0);
  EXPECT_EQ(At(r, kSelectAll), 1);
  EXPECT_EQ(At(r, kAutoMinimize), 0);
  EXPECT_EQ(At(r, kClipboardButtons), 0);
  EXPECT_EQ(At(r, kDynamicInfoLine), 1);
  EXPECT_EQ(At(r, kKeyCode), 0x00520000 | 'R');
  // The flags are compared as a single byte, since At would read the three bytes behind them as
  // part of the number.
  EXPECT_EQ(r[kKeyFlags], 0x12);
  EXPECT_EQ(At(r, kMaxChars), 100);
  EXPECT_EQ(At(r, kBufferElements), 7);
  EXPECT_EQ(At(r, kDecimalPoints), 9);
  EXPECT_EQ(At(r, kPriorityLevel), 12);
}

TEST_F(SettingsRecordTest, StoredRecordIsInForceFromTheStart) {
  // All values are within their ranges, so loading must leave the bytes exactly as stored. The
  // limit of 6 still has room for the three characters of "1/3", and five decimal points turn the
  // result into 0.33333.
  Record r = MarkedDefaults();
  Put(r, kDecimalPoints, 5);
  Put(r, kMaxChars, 6);
  StoreRecord(r);
  Start();
  EXPECT_EQ(BytesOf(settings), r);
  Calculate("1/3");
  EXPECT_EQ(Text(Output()), "0.33333");
  // Emptied so that the limit is measured on the typed text alone: of nine digits the first six
  // remain.
  WinSetWindowText(Input(), "");
  WinSetFocus(HWND_DESKTOP, Input());
  Type("123456789");
  EXPECT_EQ(Text(Input()), "123456");
}

// The three bytes after the resume key's flags belong to nobody and come back as they were stored.
TEST_F(SettingsRecordTest, UnusedBytesSurviveLoadAndStore) {
  Record r = MarkedDefaults();
  StoreRecord(r);
  Start();
  Close();
  ASSERT_EQ(StoredSize(), 44u);
  EXPECT_EQ(StoredRecord(), r);
}

// The same rules as in the NormalizeSettings test, here applied on the way in from the profile: 99
// decimal points become 30, and a priority level of 40 becomes 31.
TEST_F(SettingsRecordTest, OutOfRangeRecordIsClampedAndRuns) {
  Record r = MarkedDefaults();
  Put(r, kSound, 7);
  Put(r, kClipboardButtons, 2);
  Put(r, kMaxChars, -3);
  Put(r, kBufferElements, 31);
  Put(r, kDecimalPoints, 99);
  Put(r, kPriorityLevel, 40);
  StoreRecord(r);
  Start();
  EXPECT_EQ(settings.sound, 1u);
  EXPECT_EQ(settings.clipboardButtons, 1u);
  EXPECT_EQ(settings.maxChars, 0);
  EXPECT_EQ(settings.bufferElements, 30);
  EXPECT_EQ(settings.decimalPoints, 30);
  EXPECT_EQ(settings.priorityLevel, 31);
  // The buttons take their room as for a flag of 1.
  EXPECT_EQ(PosOf(Input()).x, 56);
  // maxChars has been clamped to 0 here, so the result is not compared; the check is that the
  // client is enabled afterwards.
  Calculate("1");
  EXPECT_TRUE(WinIsWindowEnabled(app.client));
}

// A value of another length is not this program's record: the defaults stay, and closing writes
// a proper one.
class WrongSizedRecordTest : public SettingsRecordTest, public testing::WithParamInterface<ULONG> {};

// The buffer holds the record twice, so lengths above 44 also begin with a complete record. Its 5
// decimal points and its 0 for the clipboard buttons differ from the defaults 3 and 1, so a record
// taken in spite of its length would show.
TEST_P(WrongSizedRecordTest, IsIgnored) {
  std::array<unsigned char, 88> bytes{};
  Record r = MarkedDefaults();
  Put(r, kDecimalPoints, 5);
  Put(r, kClipboardButtons, 0);
  std::memcpy(bytes.data(), r.data(), r.size());
  std::memcpy(bytes.data() + r.size(), r.data(), r.size());
  StoreBytes(bytes.data(), GetParam());
  Start();
  EXPECT_EQ(settings.decimalPoints, 3);
  EXPECT_EQ(settings.clipboardButtons, 1u);
  Calculate("1/3");
  EXPECT_EQ(Text(Output()), "0.333");
  Close();
  EXPECT_EQ(StoredSize(), 44u);
}

// 43 and 45 miss the right length by one byte on either side, 40 lacks just the last field, and 88
// is exactly two records.
INSTANTIATE_TEST_SUITE_P(Sizes, WrongSizedRecordTest, testing::Values(1u, 40u, 43u, 45u, 50u, 88u));

// Sizes of 0, which the settings allow, leave an input that takes nothing or a history that keeps
// nothing; the program still calculates and walks its (empty) history.
struct ZeroCase {
  LONG maxChars, bufferElements;
  const char* output;  // for "2+3"
};

class ZeroSizesTest : public SettingsRecordTest, public testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroSizesTest, ProgramRuns) {
  Record r = MarkedDefaults();
  Put(r, kMaxChars, GetParam().maxChars);
  Put(r, kBufferElements, GetParam().bufferElements);
  StoreRecord(r);
  Start();
  Calculate("2+3");
  EXPECT_EQ(Text(Output()), GetParam().output);
  Calculate("4+5");
  // Kept before the walk, because with no history entries the two steps up and two down must leave
  // this very text in place. With entries the walk may change it, so the comparison is made only
  // for bufferElements 0.
  std::string input = Text(Input());
  for (ULONG vk : {VK_UP, VK_UP, VK_DOWN, VK_DOWN}) Key(vk);
  if (GetParam().bufferElements == 0) {
    EXPECT_EQ(Text(Input()), input);
  }
  EXPECT_TRUE(WinIsWindowEnabled(app.client));
}

// With maxChars 0 the output reads "Null", whatever the history size. With room for input, 2+3
// gives 5.000 at the three decimal points of the marked record.
INSTANTIATE_TEST_SUITE_P(Sizes, ZeroSizesTest,
                         testing::Values(ZeroCase{0, 0, "Null"}, ZeroCase{0, 10, "Null"},
                                         ZeroCase{2048, 0, "5.000"}),
                         [](const testing::TestParamInfo<ZeroCase>& info) {
                           // Test names may hold only letters, digits and underscores, which works
                           // as long as the sizes are not negative. The second case becomes
                           // maxChars0_elements10.
                           return "maxChars" + std::to_string(info.param.maxChars) + "_elements" +
                                  std::to_string(info.param.bufferElements);
                         });

}  // namespace
}  // namespace quorveltest
