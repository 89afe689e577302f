/*
 * angle_record.h - an angle kept both as the panel shows it and as the geometry uses it.
 *
 * The panel edits hemisphere, whole degrees, minutes and seconds; everything else computes
 * with signed decimal degrees. Every operation leaves both forms consistent: `negative` is 1
 * exactly when `degrees` < 0, and deg / min / sec are the truncated parts of |degrees|.
 */
#ifndef OROGENA_CORE_ANGLE_RECORD_H
#define OROGENA_CORE_ANGLE_RECORD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AngleRecord {
  int32_t negative; /* 1 west or south */
  int32_t deg;
  int32_t min;
  int32_t sec;
  double degrees; /* signed, within -360..360 */
} AngleRecord;

/* From signed decimal degrees; values beyond +-360 are held at +-360, NaN reads as 0. */
void set_degrees(AngleRecord *angle, double value);

/* From the panel's four fields, hemisphere first. Minutes and seconds are held to 0..59;
 * a negative degree entry folds (deg -10, min 30 gives 9.5). */
void set_dms(AngleRecord *angle, int32_t negative, int32_t deg, int32_t min, int32_t sec);

/* Holds |degrees| to `limit`, keeping the hemisphere. */
void limit_magnitude(AngleRecord *angle, double limit);

/* Brings a longitude into [-180, 180): 180 E becomes 180 W. */
void wrap_longitude(AngleRecord *angle);

#ifdef __cplusplus
}
#endif

#endif
