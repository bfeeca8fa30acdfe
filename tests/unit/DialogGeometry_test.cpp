/*
 * Checks the arithmetic that scales a dialog designed at 96 dpi and places it on a monitor, with
 * plain numbers and no window. Each test walks a table or a few literal rectangles and compares
 * exact pixels, so a change in rounding by one pixel fails. The tests share no state and can run
 * in any order.
 */
#include "app/DialogGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace selko {

// Stays outside the unnamed namespace: GoogleTest finds it by argument-dependent lookup in
// ScreenRect's namespace, and would otherwise fall back to its default printing.
void PrintTo(const ScreenRect& rect, std::ostream* out) {
  *out << "{" << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height << "}";
}

namespace {

struct LengthCase {
  int design;
  int dpi;
  int expected;
};

// The expected value is design * dpi / 96, halves away from zero: -3 at 144 gives -4.5 and so -5,
// where adding a half and truncating would give -4.
TEST(DialogGeometry, ScalesLengthsFromTheDesignDpiToTheNearestPixel) {
  const LengthCase cases[] = {
      // The designed client area at 96, 144 and 192 dpi.
      {366, 96, 366},
      {135, 96, 135},
      {366, 144, 549},
      {135, 144, 203},  // 202.5
      {366, 192, 732},
      {135, 192, 270},
      // Other lengths and resolutions.
      {269, 144, 404},  // 403.5
      {75, 120, 94},    // 93.75
      {25, 120, 31},    // 31.25
      {3, 144, 5},      // 4.5
      {3, 168, 5},      // 5.25
      {1, 72, 1},       // 0.75
      {0, 192, 0},
      // The font's height is negative: halves round away from zero there too.
      {-12, 96, -12},
      {-12, 144, -18},
      {-12, 120, -15},
      {-3, 144, -5},  // -4.5
      // No DPI: the design stands.
      {366, 0, 366},
      {366, -144, 366},
      // A product past 2^31.
      {10000000, 480, 50000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.design << " at " << c.dpi << " dpi");
    EXPECT_EQ(ScaledFromDesign(c.design, c.dpi), c.expected);
  }
}

TEST(DialogGeometry, ScalesPositionAndSizeOfARectangleEachOnItsOwn) {
  // Scaled edges would make this one pixel wide: 3 - 2.
  EXPECT_EQ(ScaledFromDesign(ScreenRect{1, 1, 1, 1}, 144), (ScreenRect{2, 2, 2, 2}));
  EXPECT_EQ(ScaledFromDesign(ScreenRect{64, 52, 269, 20}, 144), (ScreenRect{96, 78, 404, 30}));
  // Both sizes land on a half: 75 gives 112.5 and so 113, 25 gives 37.5 and so 38.
  EXPECT_EQ(ScaledFromDesign(ScreenRect{172, 98, 75, 25}, 144), (ScreenRect{258, 147, 113, 38}));
  EXPECT_EQ(ScaledFromDesign(ScreenRect{16, 16, 32, 32}, 192), (ScreenRect{32, 32, 64, 64}));
  EXPECT_EQ(ScaledFromDesign(ScreenRect{172, 98, 75, 25}, 96), (ScreenRect{172, 98, 75, 25}));
}

struct PlacementCase {
  const char* name;
  int width;
  int height;
  // Left, top, width and height, not right and bottom: {62, 0, 1858, 1080} ends at x = 1920.
  ScreenRect workArea;
  ScreenRect expected;
};

// Each axis is start + (area - size) / 2, but never before the start: 900 wide on 800 from x = 100
// would begin at 50 and is held at 100.
TEST(DialogGeometry, CentresOnTheWorkAreaAndKeepsTheTopLeftCornerOnIt) {
  const PlacementCase cases[] = {
      {"primary monitor above a taskbar", 372, 164, {0, 0, 1920, 1040}, {774, 438, 372, 164}},
      {"odd remainder rounds towards the work area's start",
       373,
       165,
       {0, 0, 1920, 1040},
       {773, 437, 373, 165}},
      {"taskbar at the left", 372, 164, {62, 0, 1858, 1080}, {805, 458, 372, 164}},
      {"monitor to the right of the primary",
       559,
       246,
       {1920, 0, 2560, 1400},
       {2920, 577, 559, 246}},
      {"monitor to the left of and above the primary",
       372,
       164,
       {-1280, -1024, 1280, 984},
       {-826, -614, 372, 164}},
      {"exactly the work area", 800, 600, {10, 20, 800, 600}, {10, 20, 800, 600}},
      {"wider than the work area", 900, 300, {100, 50, 800, 600}, {100, 200, 900, 300}},
      {"taller than the work area", 300, 700, {-800, 0, 800, 600}, {-550, 0, 300, 700}},
      {"larger than the work area", 1000, 1000, {-800, -600, 800, 600}, {-800, -600, 1000, 1000}},
      {"empty work area", 372, 164, {0, 0, 0, 0}, {0, 0, 372, 164}},
  };
  for (const auto& c : cases) {
    // EXPECT_EQ does not stop the loop, so the trace tells which case failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CentredInWorkArea(c.width, c.height, c.workArea), c.expected);
  }
}

}  // namespace
}  // namespace selko
