/*
 * gsi_mem.h - the GSI 50 m mesh reader: second-order mesh files ("564042.MEM", their layout in
 * formats/gsi_mesh.h).
 *
 * Negative elevations are no data. Fields read as a C text-to-integer conversion would:
 * blanks skipped, a sign, digits up to the first other character; no digits reads 0.
 *
 * read_gsi_mem() is the reading step of a run: it visits every mesh that can touch the area
 * (one extra beyond the east and north edges), finds its file below data_dir by exact name
 * (data_search.h), decodes it into the context's GSI buffer (mem_record_count, mem_row_flags,
 * mem_elev) and adds its samples to the grids, then calls finish_grids(). A damaged file
 * shows one error box and adds nothing; the run goes on with the next mesh.
 */
#ifndef OROGENA_SOURCES_GSI_MEM_H
#define OROGENA_SOURCES_GSI_MEM_H

#include <stdint.h>
#include <stdio.h>

#include "formats/gsi_mesh.h"
#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when all meshes were handled, RESULT_CANCELLED when the user aborted. */
int read_gsi_mem(ImportContext *ctx);

/* Opens file_path and decodes it into the GSI buffer: RESULT_OK, RESULT_CANT_OPEN (nothing
 * shown) or RESULT_REPORTED (the damage was shown). The file is closed in every case. */
int load_mem_file(ImportContext *ctx);

/* Decode the open ctx->file: RESULT_OK, or RESULT_REPORTED after showing the message of the
 * damage. */
int read_mem_header(ImportContext *ctx);
int read_mem_records(ImportContext *ctx);

/* Reads exactly `length` characters (at most 15) and stores their decimal value: RESULT_OK,
 * or RESULT_CANT_READ when fewer could be read. */
int read_number_field(int32_t *destination, int length, FILE *file);

/* The decimal value of `length` characters as a C text-to-integer conversion reads them,
 * stopping at the field's end. */
int32_t parse_number_field(const char *text, int length);

/* Adds the decoded samples of mesh (x, y) to the grids: RESULT_OK. */
int accumulate_mem(ImportContext *ctx, int x, int y);

#ifdef __cplusplus
}
#endif

#endif
