/*
 * NumberUtil.h - rounding as both preview builders round.
 */
#ifndef VISTAMAP_NUMBERUTIL_H
#define VISTAMAP_NUMBERUTIL_H

#include <stdint.h>

// Half away from zero; a result outside the signed 32-bit range raises ERangeError.
int32_t RoundHalfAway(double x);

#endif
