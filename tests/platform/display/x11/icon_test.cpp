// A window's icon at the sizes task bars show: pixel art enlarged pixel for pixel, and halved.
#include <gtest/gtest.h>

#include "display/x11/x11_icon.h"

namespace {

using pm::display::x11::IconSizes;

// The picture at each size in turn: its width, its height, then its pixels row by row.
struct Sized {
  long width, height;
  std::vector<long> pixels;
};

std::vector<Sized> Split(const std::vector<long>& items) {
  std::vector<Sized> sizes;
  for (size_t at = 0; at + 2 <= items.size();) {
    Sized s{items[at], items[at + 1], {}};
    size_t count = static_cast<size_t>(s.width * s.height);
    s.pixels.assign(items.begin() + static_cast<long>(at) + 2, items.begin() + static_cast<long>(at + 2 + count));
    at += 2 + count;
    sizes.push_back(s);
  }
  return sizes;
}

TEST(X11Icon, A32PixelIconComesAt32And16And48And64) {
  std::vector<uint32_t> picture(32 * 32);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i);
  std::vector<Sized> sizes = Split(IconSizes(picture.data(), 32, 32));
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(sizes[0].width, 32);
  EXPECT_EQ(sizes[0].pixels[33], static_cast<long>(picture[33]));
  EXPECT_EQ(sizes[1].width, 16);
  EXPECT_EQ(sizes[1].pixels[0], static_cast<long>(picture[1 * 32 + 1]));  // one pixel in every two
  EXPECT_EQ(sizes[2].width, 48);
  EXPECT_EQ(sizes[3].width, 64);
  // Doubled, every pixel becomes a square of four.
  for (int y : {0, 1}) {
    for (int x : {0, 1}) EXPECT_EQ(sizes[3].pixels[static_cast<size_t>(y * 64 + x)], static_cast<long>(picture[0]));
  }
  EXPECT_EQ(sizes[3].pixels[2], static_cast<long>(picture[1]));
  EXPECT_EQ(sizes[3].pixels[63 * 64 + 63], static_cast<long>(picture[32 * 32 - 1]));
}

TEST(X11Icon, OtherSizesAreNotHalvedAndNoPictureGivesNoIcon) {
  std::vector<uint32_t> picture(20 * 20, 0xFF123456u);
  std::vector<Sized> sizes = Split(IconSizes(picture.data(), 20, 20));
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[1].width, 30);
  EXPECT_EQ(sizes[2].height, 40);
  EXPECT_TRUE(IconSizes(nullptr, 32, 32).empty());
  EXPECT_TRUE(IconSizes(picture.data(), 0, 32).empty());
}

}  // namespace
