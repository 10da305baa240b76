// Reading screenshots and finding runs of colour in them.
#include "screen.h"

#include <cctype>

namespace e2e {
namespace {

// The header's next number; comments (# to the end of the line) and white space before it are skipped.
bool NextNumber(const std::string& data, size_t& at, int& number) {
  for (;;) {
    while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    if (at < data.size() && data[at] == '#') {
      while (at < data.size() && data[at] != '\n') ++at;
      continue;
    }
    break;
  }
  if (at >= data.size() || !std::isdigit(static_cast<unsigned char>(data[at]))) return false;
  number = 0;
  while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
    number = number * 10 + (data[at++] - '0');
    // Stopping above 65536 keeps the next multiplication by ten within int and bounds the sides
    // that FromPpm multiplies.
    if (number > 1 << 16) return false;
  }
  return true;
}

}  // namespace

Shot Shot::FromPpm(const std::string& data) {
  Shot shot;
  size_t at = 2;
  int width = 0, height = 0, maxValue = 0;
  // Data shorter than two bytes already fails the comparison, so numbers are read only after a
  // full signature.
  if (data.compare(0, 2, "P6") != 0 || !NextNumber(data, at, width) || !NextNumber(data, at, height) ||
      !NextNumber(data, at, maxValue) || maxValue != 255) {
    return shot;
  }
  ++at;  // the one white-space character that ends the header
  size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  // Too few pixel bytes leave the shot empty, as its members are set only below; bytes after the
  // last pixel are dropped.
  if (at + size > data.size()) return shot;
  shot.width_ = width;
  shot.height_ = height;
  shot.rgb_ = data.substr(at, size);
  return shot;
}

uint32_t Shot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // In a picture 10 wide, x 2 and y 1 give byte (10 + 2) * 3 = 36.
  size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
  // Without the unsigned char step, a byte such as 0xFF could sign-extend and spoil the channels
  // above it.
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(rgb_[i + k])); };
  return byte(0) << 16 | byte(1) << 8 | byte(2);
}

Span RunInColumn(const Shot& shot, int x, int from, int to, uint32_t colour, bool equal) {
  Span span;
  for (int y = from; y <= to; ++y) {
    // Rows outside the picture read as 0, so they match when black is sought, or when another
    // colour is excluded.
    bool match = (shot.At(x, y) == colour) == equal;
    if (match && !span.Found()) span.first = y;
    if (match) span.last = y;
    // A later run is ignored: matches in rows 3, 4 and 7 give 3 to 4.
    if (!match && span.Found()) break;
  }
  return span;
}

int CountInRow(const Shot& shot, int y, int from, int to, uint32_t colour) {
  int count = 0;
  for (int x = from; x <= to; ++x) count += shot.At(x, y) == colour ? 1 : 0;
  return count;
}

bool DrawnWhole(const Shot& shot, int left, int top, int right, int bottom, uint32_t face) {
  for (int y = top; y <= bottom; ++y) {
    // Stops before right because x + 1 is read too; a box one column wide therefore gives false.
    for (int x = left; x < right; ++x) {
      uint32_t pixel = shot.At(x, y);
      if (pixel != face && pixel == shot.At(x + 1, y)) return true;
    }
  }
  return false;
}

}  // namespace e2e
