#include "app/DialogGeometry.h"

#include <algorithm>
#include <cstdint>

namespace selko {

int ScaledFromDesign(int designPixels, int dpi) {
  if (dpi <= 0) dpi = kDesignDpi;
  const int64_t product = int64_t{designPixels} * dpi;
  const int64_t magnitude = (std::max(product, -product) + kDesignDpi / 2) / kDesignDpi;
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

ScreenRect ScaledFromDesign(const ScreenRect& design, int dpi) {
  return {ScaledFromDesign(design.left, dpi), ScaledFromDesign(design.top, dpi),
          ScaledFromDesign(design.width, dpi), ScaledFromDesign(design.height, dpi)};
}

namespace {

// The start of a length centred on a span; a length that does not fit starts with the span.
int Centred(int length, int spanStart, int spanLength) {
  if (length >= spanLength) return spanStart;
  return spanStart + (spanLength - length) / 2;
}

}  // namespace

ScreenRect CentredInWorkArea(int width, int height, const ScreenRect& workArea) {
  return {Centred(width, workArea.left, workArea.width),
          Centred(height, workArea.top, workArea.height), width, height};
}

}  // namespace selko
