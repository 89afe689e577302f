/*
 * preview_file.h - the preview file's old home, kept only while Vistamap still includes it.
 * New code includes formats/preview_file.h; this header goes once Vistamap has switched.
 */
#ifndef PREVIEW_PREVIEW_FILE_H
#define PREVIEW_PREVIEW_FILE_H

#include "formats/preview_file.h"

/* The data type numbers under their old names. */
#define PREVIEW_GSI_MEM DATA_TYPE_GSI_MEM
#define PREVIEW_GTOPO30 DATA_TYPE_GTOPO30

#endif
