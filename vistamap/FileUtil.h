/*
 * FileUtil.h - Vistamap's helpers, one concern a file: paths (PathUtil.h), rounding
 * (NumberUtil.h), text (TextUtil.h), the file search (FileSearch.h) and the folder browser
 * (FolderBrowser.h). Include the one a file needs; this header gathers them for the units
 * that use several.
 */
#ifndef VISTAMAP_FILEUTIL_H
#define VISTAMAP_FILEUTIL_H

#include "vistamap/FileSearch.h"
#include "vistamap/FolderBrowser.h"
#include "vistamap/NumberUtil.h"
#include "vistamap/PathUtil.h"
#include "vistamap/TextUtil.h"

#endif
