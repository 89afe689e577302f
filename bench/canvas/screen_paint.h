// The windowed front's repaint of a whole panel picture, timed on the X display: kept apart
// from the host's headers, whose names X11's macros would clash with.
#ifndef BENCH_CANVAS_SCREEN_PAINT_H
#define BENCH_CANVAS_SCREEN_PAINT_H

#include <cstdint>

// Shows a window with the RGB picture, repaints it `rounds` times and waits each time until
// the X server has drawn it. False when no window can be opened.
bool time_screen_paint(const uint8_t *rgb, int w, int h, int rounds, double *median_ms,
                       double *slowest_ms);

#endif
