// The password dialog's geometry on the screen: its layout is designed at 96 dots per inch and
// scaled to the DPI of the monitor that shows it, and the dialog is centred on that monitor's
// work area. Coordinates are the screen's pixels.
#pragma once

namespace selko {

inline constexpr int kDesignDpi = 96;

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A length of the design at `dpi`, rounded to the nearest pixel with halves away from zero (as
// the system's MulDiv rounds). A DPI that is not positive counts as the design's.
int ScaledFromDesign(int designPixels, int dpi);
// A rectangle of the design at `dpi`: its position and its size are scaled each on its own, so
// that controls of one designed size keep one size.
ScreenRect ScaledFromDesign(const ScreenRect& design, int dpi);

// A window of the given size centred on `workArea`. Where it does not fit, its top or left edge
// lies on the work area's, so that its caption stays on the screen.
ScreenRect CentredInWorkArea(int width, int height, const ScreenRect& workArea);

}  // namespace selko
