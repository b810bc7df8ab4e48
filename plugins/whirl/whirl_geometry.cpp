/*
 * Turns a window size into the byte offsets and steps for walking a picture. IsSupportedWindow has
 * to accept the size before DeriveWhirlGeometry gets it.
 */
#include "whirl_geometry.h"

// Rounds three bytes a pixel up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16.
int32_t PictureRowBytes(int32_t width) { return (3 * width + 3) & ~3; }

int IsSupportedWindow(int32_t width, int32_t height) {
  if (width < 2 || height < 2) return 0;
  const int32_t cx = (int32_t)((uint32_t)width >> 1);
  const int32_t cy = (int32_t)((uint32_t)height >> 1);
  if (cx > kSquareTableSize || cy > cx) return 0;
  return PictureRowBytes(width) < 32768;
}

void DeriveWhirlGeometry(int32_t width, int32_t height, WhirlGeometry* g) {
  g->cx = (int32_t)((uint32_t)width >> 1);
  g->cy = (int32_t)((uint32_t)height >> 1);
  g->dx = g->cx - g->cy;
  g->L = PictureRowBytes(width);
  g->cyFloat = (float)g->cy;
  g->CentreOffset = g->cy * g->L + 3 * g->cx;
  g->SquareRowStep1 = g->L - 3 * g->cy;
  g->SquareRowStep2 = g->cy * g->L + 3;
  g->SideStart1 = 3 * g->cy - 3;
  g->SideStart2 = 3 * g->cy - 3 - g->L;
  g->SideRowStep1 = g->L - 3 * g->dx;
  g->SideRowStep2 = -(g->L + 3 * g->dx);
}
