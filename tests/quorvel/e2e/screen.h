// What a window shows on the screen: its pixels as a screenshot tool hands them over, and the runs
// of one colour along a column that locate the calculator's parts in them.
#pragma once

#include <cstdint>
#include <string>

namespace e2e {

// An RGB picture, top row first, as X shows it.
class Shot {
 public:
  // Reads a binary portable pixmap (P6, 8 bits a channel); an empty shot when it is not one.
  static Shot FromPpm(const std::string& data);

  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xRRGGBB; 0 outside the picture.
  uint32_t At(int x, int y) const;

 private:
  int width_ = 0, height_ = 0;
  std::string rgb_;
};

// Rows first to last, inclusive; first < 0 when nothing was found.
struct Span {
  int first = -1, last = -1;
  bool Found() const { return first >= 0; }
  int Middle() const { return (first + last) / 2; }
};

// The first run of rows in column x between rows `from` and `to` (inclusive) whose pixels are
// `colour` (or, with `equal` false, are not).
Span RunInColumn(const Shot& shot, int x, int from, int to, uint32_t colour, bool equal = true);

// How many pixels of row y between columns `from` and `to` (inclusive) are `colour`.
int CountInRow(const Shot& shot, int y, int from, int to, uint32_t colour);

// A disabled picture is drawn as a checkerboard of its pixels over the face colour: true when some
// two horizontally neighbouring pixels in the box share a colour other than `face`.
bool DrawnWhole(const Shot& shot, int left, int top, int right, int bottom, uint32_t face);

}  // namespace e2e
