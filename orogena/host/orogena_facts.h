/*
 * orogena_facts.h - the facts of Orogena that a host may rely on, defined once for the module
 * and any host that drives it: what the data search looks at, and the "Orogena Option" form's
 * values with the switches that enable them.
 *
 * The module builds its search and its form from these definitions; a host that checks a
 * request before a run, or explains a failure after it, starts from the same ones. Everything
 * else the module decides (the panels' caps, the texture it writes) a host learns at run time
 * from the "Orogena Run Report" (lw_host.h) or by reading the panels back.
 */
#ifndef OROGENA_HOST_OROGENA_FACTS_H
#define OROGENA_HOST_OROGENA_FACTS_H

/* ---------------------------------------------------------------- the data search --- */

/* Data files are found by their exact names (formats/: gtopo30_tile_name, gsi_mesh_file_name),
 * byte for byte, in the data directory and up to OROGENA_SEARCH_LEVELS_BELOW folder levels
 * below it. Folders whose names begin with OROGENA_SEARCH_HIDDEN_MARK are never entered. A
 * folder reached again through links is entered again only from nearer the data directory. */
#define OROGENA_SEARCH_LEVELS_BELOW 4
#define OROGENA_SEARCH_HIDDEN_MARK '.'

/* ------------------------------------------------------------- the option form --- */

/* The texture's file until "Texture File" names another: this name in the host's "Images"
 * folder (the "Directory Info" service). */
#define OROGENA_TEXTURE_DEFAULT_NAME "elevation_tex.bmp"

/* Value identifiers of the form. */
enum {
  OPT_VERTEX_COLOR = 0x8001,
  OPT_SEA_POLYGON = 0x8002,
  OPT_SEA_LEVEL = 0x8003,
  OPT_TRIANGULATE = 0x8004,
  OPT_NAMED_SURFACE = 0x8005,
  OPT_LAND_SURFACE = 0x8006,
  OPT_SEA_SURFACE = 0x8007,
  OPT_COLOR_SEA = 0x8008, /* ramp colour 0; 0x8008 + k is ramp colour k */
  OPT_COLOR_LOW = 0x8009,
  OPT_COLOR_HIGH = 0x800D,
  OPT_DEFAULT_COLOR = 0x800E,
  OPT_TEXTURE = 0x800F,
  OPT_TEXTURE_SIZE = 0x8010,
  OPT_TEXTURE_FILE = 0x8011,
  OPT_UV_MAP_NAME = 0x8012,
  OPT_COLOR_MAP_NAME = 0x8013,
  OPT_GROUP_POLYGON = 0x8014,
  OPT_GROUP_COLOR = 0x8015,
  OPT_MAX_ERROR = 0x8016, /* metres; 0 for the regular cells, above 0 an adaptive mesh */
  OPT_GROUP_ADAPTIVE = 0x8017
};

/* The three middle colours of the ramp carry a bar instead of a label, so that the form
 * shows one ramp from "High" to "Low". Label (a blank, the bar, a blank) and value name (two
 * blanks after the bar) differ by one blank; hosts see both, so neither may be tidied into
 * the other. No host option reaches a bar. */
#define OROGENA_OPTION_BAR_LABEL " | "
#define OROGENA_OPTION_BAR_NAME " |  "

/* The form's values in the order it shows them:
 * X(value id, label, value name, control class, data type). */
#define OROGENA_OPTION_VALUES(X)                                                           \
  X(OPT_TRIANGULATE, "Triangulation", "Triangulation", "iBoolean", "integer")              \
  X(OPT_SEA_POLYGON, "Sea polygon", "Sea polygon", "iBoolean", "integer")                  \
  X(OPT_SEA_LEVEL, "Sea level", "Sea level", "float", "float")                             \
  X(OPT_NAMED_SURFACE, "Named surface", "Named surface", "iBoolean", "integer")            \
  X(OPT_LAND_SURFACE, "Surface name on land", "Surface name on land", "string", "string")  \
  X(OPT_SEA_SURFACE, "Surface name on sea", "Surface name on sea", "string", "string")     \
  X(OPT_VERTEX_COLOR, "Output vertex color", "Output vertex color", "iBoolean", "integer") \
  X(OPT_COLOR_MAP_NAME, "Vertex Color Name", "Vertex Color Name", "string", "string")      \
  X(OPT_TEXTURE, "Output texture", "Output texture", "iBoolean", "integer")                \
  X(OPT_TEXTURE_FILE, "Texture File", "Texture File", "sFileName", "string")               \
  X(OPT_TEXTURE_SIZE, "Texture resolution", "Texture resolution", "integer", "integer")    \
  X(OPT_UV_MAP_NAME, "UV Map Name", "UV Map Name", "string", "string")                     \
  X(OPT_COLOR_HIGH, "High", "High", "color", "color")                                      \
  X(0x800C, OROGENA_OPTION_BAR_LABEL, OROGENA_OPTION_BAR_NAME, "color", "color")           \
  X(0x800B, OROGENA_OPTION_BAR_LABEL, OROGENA_OPTION_BAR_NAME, "color", "color")           \
  X(0x800A, OROGENA_OPTION_BAR_LABEL, OROGENA_OPTION_BAR_NAME, "color", "color")           \
  X(OPT_COLOR_LOW, "Low", "Low", "color", "color")                                         \
  X(OPT_COLOR_SEA, "Sea", "Sea", "color", "color")                                         \
  X(OPT_MAX_ERROR, "Maximum error", "Maximum error", "float", "float")

/* The switches and the values each enables while it is on: X(switch id, enabled ids...). */
#define OROGENA_OPTION_SWITCHES(X)                        \
  X(OPT_SEA_POLYGON, OPT_SEA_LEVEL)                       \
  X(OPT_NAMED_SURFACE, OPT_LAND_SURFACE, OPT_SEA_SURFACE) \
  X(OPT_VERTEX_COLOR, OPT_COLOR_MAP_NAME)                 \
  X(OPT_TEXTURE, OPT_TEXTURE_FILE, OPT_UV_MAP_NAME, OPT_TEXTURE_SIZE)

/* The whole-number values and the range the form holds each to: X(value id, lowest, highest). */
#define TEXTURE_SIZE_MIN 16
#define TEXTURE_SIZE_MAX 1024
#define OROGENA_OPTION_RANGES(X) X(OPT_TEXTURE_SIZE, TEXTURE_SIZE_MIN, TEXTURE_SIZE_MAX)

#endif
