/*
 * data_search.h - finding a data file by exact name below the data directory.
 *
 * The readers never build paths. They put the bare file name (a tile name such as
 * "E140N40.DEM", a mesh name such as "564042.MEM") into ctx->file_path and call
 * find_data_file(), which walks the tree below ctx->data_dir depth first, in the order the
 * file system lists it, and replaces file_path by the full path of the first file of exactly
 * that name (byte for byte, letter case included). open_data_file() then opens it.
 *
 *   copy_text(ctx->file_path, sizeof ctx->file_path, "E140N40.DEM");
 *   if (find_data_file(ctx) == 0 && open_data_file(ctx) == 0) { read ctx->file; fclose }
 *
 * data_dir must end with the path separator: names are appended to it as they are. Files are
 * found in data_dir and up to four folder levels below it; folders whose names begin with
 * "." are never entered. A folder reached again through links is not searched again (unless
 * from nearer the data directory). Nothing is cached: every call walks the tree afresh.
 */
#ifndef OROGENA_SOURCES_DATA_SEARCH_H
#define OROGENA_SOURCES_DATA_SEARCH_H

#include "orogena/core/import_context.h"
#include "orogena/host/orogena_facts.h"
#include "platform/dir_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SEARCH_PATH_SIZE 512
/* The data directory itself is depth 1; what a host may rely on is in orogena_facts.h. */
#define SEARCH_MAX_DEPTH (OROGENA_SEARCH_LEVELS_BELOW + 1)

/* RESULT_OK when found (file_path then holds the full path), RESULT_CANT_FIND when not
 * (file_path unchanged). A folder on the way that exists but cannot be listed (no
 * descriptor left, no permission) is named in a warning, "folder cannot be read". */
int find_data_file(ImportContext *ctx);

/* Opens file_path for binary reading into ctx->file: RESULT_OK, or RESULT_CANT_OPEN when it
 * cannot be opened or is not a regular file (a pipe, a device, a folder). */
int open_data_file(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
