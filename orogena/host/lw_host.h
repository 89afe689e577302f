/*
 * lw_host.h - the host's plug-in interface, as Orogena uses it.
 *
 * Our own declarations of what a LightWave-Modeler-style host offers a plug-in module:
 * the module descriptor, the global function, and the services a command asks for by name.
 * Both sides include this file: the plug-in (orogena/) calls through these records, the host
 * stand-in (modeler/) fills them in. Values and layouts the plug-in does not pin down (attribute
 * numbers, flag bits, palette codes) are ours.
 *
 * Everything is plain C: records of function pointers, no ownership transfer across the line
 * except where a comment says so. All calls happen on the thread that called the activation.
 */
#ifndef OROGENA_HOST_LW_HOST_H
#define OROGENA_HOST_LW_HOST_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- module descriptor --- */

#define LW_MODULE_SYNC 0x04121994u
#define LW_MODULE_VERSION 3u
#define LW_MACHINE_WORD 0x300u

/* The global function: service name and use mode (always 0 here) to a service record, or
 * null when the host does not offer that service. */
typedef void *LWGlobalFunc(const char *service, int use_mode);

/* Activation: interface version, global function, local data (the command record), server
 * data (what startup returned). */
typedef int LWActivateFunc(int version, LWGlobalFunc *global, void *local, void *server_data);

typedef struct LWServerRecord {
  const char *server_class; /* "CommandSequence" */
  const char *name;         /* "Orogena" */
  LWActivateFunc *activate;
  void *tag_info; /* unused, null */
} LWServerRecord;

typedef struct LWModuleDescriptor {
  unsigned int sync_word;
  unsigned int module_version;
  unsigned int machine_word;
  void *(*startup)(void);
  void (*shutdown)(void *server_data);
  LWServerRecord *servers; /* ends with an all-zero record */
} LWModuleDescriptor;

#define LW_CLASS_COMMAND_SEQUENCE "CommandSequence"
#define LW_COMMAND_VERSION 3

/* Service names the plug-in asks the global function for. */
#define LWMESSAGEFUNCS_GLOBAL "Info Messages 2"
#define LWPANELFUNCS_GLOBAL "LWPanelServices"
#define LWDYNAMONFUNCS_GLOBAL "LWM: Dynamic Monitor"
#define LWDIRINFOFUNC_GLOBAL "Directory Info"
#define LWRASTERFUNCS_GLOBAL "RasterServices"
#define LWXPANELFUNCS_GLOBAL "LWXPanel"

/* ------------------------------------------------------------------ "Info Messages 2" --- */

/* Each message has a first line and an optional second line (null for none). */
typedef struct LWMessageFuncs {
  void (*info)(const char *line1, const char *line2);
  void (*error)(const char *line1, const char *line2);
  void (*warning)(const char *line1, const char *line2);
} LWMessageFuncs;

/* ------------------------------------------------------------- "LWM: Dynamic Monitor" --- */

typedef struct LWMonitor {
  void *data; /* passed back as the first argument of each call */
  void (*init)(void *data, unsigned int total);
  int (*step)(void *data, unsigned int increment); /* non-zero: the user asked to stop */
  void (*done)(void *data);
} LWMonitor;

typedef struct LWMonitorFuncs {
  LWMonitor *(*create)(const char *title, const char *caption); /* null: no progress shown */
  void (*destroy)(LWMonitor *monitor);
} LWMonitorFuncs;

/* ------------------------------------------------------------------- "Directory Info" --- */

/* Directory kind ("Images", ...) to a path without a trailing separator, or null. */
typedef const char *LWDirInfoFunc(const char *kind);

/* ---------------------------------------------------------------- "LWPanelServices" --- */

typedef struct LWPanel LWPanel; /* opaque, the host's */
typedef LWPanel *LWPanelID;
typedef struct LWControl LWControl;
typedef struct LWPanelFuncs LWPanelFuncs;

/* Panel attributes for get / set. The value is passed by address: an int for every attribute
 * except the callbacks and user data, which take the pointer itself. */
enum {
  PAN_X = 0,
  PAN_Y = 1,
  PAN_W = 2,
  PAN_KEEP_FRONT = 3, /* int: 1 keeps the panel in front of the host's windows */
  PAN_H = 4,
  PAN_TITLE = 5,       /* const char* (get only) */
  PAN_USERDATA = 6,    /* void* */
  PAN_USERDRAW = 7,    /* LWPanDrawFunc */
  PAN_MOUSEBUTTON = 8, /* LWPanMouseFunc */
  PAN_MOUSEMOVE = 9,   /* LWPanMouseFunc */
  PAN_RESULT = 19      /* int (get only): 1 when the panel was closed with OK, else 0 */
};

/* Flags of open. */
enum {
  PANF_BLOCKING = 0x01, /* open returns when the user closes the panel */
  PANF_CANCEL = 0x02,   /* the panel has a Cancel button beside OK */
  PANF_FRAME = 0x04,
  PANF_MOUSETRAP = 0x08, /* the mouse callbacks are called */
  PANF_NOBUTT = 0x10     /* a bare panel: no extra controls of its own */
};

/* Mouse qualifier bits. */
enum {
  IQ_CTRL = 0x01,
  IQ_SHIFT = 0x02,
  IQ_ALT = 0x04,
  MOUSE_LEFT = 0x20,
  MOUSE_OTHER = 0x40,
  MOUSE_DOWN = 0x80
};

/* Draw modes of a panel's draw callback and of a control's draw. */
enum { DR_ERASE = 0, DR_RENDER = 1, DR_GHOST = 2, DR_REFRESH = 3 };

/* Host palette codes the plug-in paints with. */
enum { LWP_SHADOW = 4137, LWP_TEXT = 4139, LWP_HILIGHT = 4149 };

typedef void (*LWPanDrawFunc)(LWPanelID panel, void *user_data, int draw_mode);
typedef void (*LWPanMouseFunc)(LWPanelID panel, void *user_data, int qualifiers, int x, int y);
typedef void (*LWCtlEventFunc)(LWControl *control, void *user_data);

/* A value passed to and from a control. */
typedef enum { LWT_NULL = 0, LWT_INTEGER, LWT_FLOAT, LWT_STRING, LWT_POINTER } LWValueType;

typedef struct LWValue {
  LWValueType type;
  int intv;
  double fltv;
  char *buf;  /* LWT_STRING: the caller's buffer */
  int buflen; /* its size in bytes, terminating zero included */
  void *ptr;  /* LWT_POINTER */
} LWValue;

/* Control attributes for a control's get / set. */
enum {
  CTL_VALUE = 0,     /* LWT_INTEGER, LWT_FLOAT or LWT_STRING by control class */
  CTL_X = 1,         /* int */
  CTL_Y = 2,         /* int */
  CTL_W = 3,         /* int (get only) */
  CTL_H = 4,         /* int (get only) */
  CTL_USERDATA = 7,  /* LWT_POINTER */
  CTL_USEREVENT = 9, /* LWT_POINTER: an LWCtlEventFunc */
  CTL_LABEL = 12     /* LWT_STRING (get only) */
};

struct LWControl {
  void (*draw)(LWControl *control, int draw_mode); /* DR_RENDER enabled, DR_GHOST ghosted */
  void (*get)(LWControl *control, int attribute, LWValue *value);
  void (*set)(LWControl *control, int attribute, const LWValue *value);
  void *priv; /* the host's */
};

/* What addControl needs besides the class and label. Items lists end with a null. */
typedef struct LWControlDesc {
  int width;          /* "PopupControl", "DirControl" (characters), "ButtonControl" */
  int height;         /* "CanvasControl" */
  int vertical;       /* "ChoiceControl": 1 stacks the items, 0 lays them in a row */
  const char **items; /* "PopupControl", "ChoiceControl" */
} LWControlDesc;

typedef struct LWDrawFuncs {
  int (*textWidth)(LWPanelID panel, const char *text);
  void (*drawText)(LWPanelID panel, const char *text, int color, int x, int y);
  void (*drawBox)(LWPanelID panel, int color, int x, int y, int w, int h);
  void (*drawRGBBox)(LWPanelID panel, int r, int g, int b, int x, int y, int w, int h);
} LWDrawFuncs;

struct LWPanelFuncs {
  /* The panel service passes itself as the second argument of create. */
  LWPanelID (*create)(const char *title, LWPanelFuncs *self);
  void (*destroy)(LWPanelID panel);
  int (*open)(LWPanelID panel, int flags); /* blocking: 1 for OK, 0 for Cancel */
  void (*close)(LWPanelID panel);
  void (*get)(LWPanelID panel, int attribute, void *value);
  void (*set)(LWPanelID panel, int attribute, void *value);
  /* Control classes: "PopupControl", "DirControl", "ChoiceControl", "NumControl",
   * "FloatControl", "ButtonControl", "CanvasControl". Returns null on failure. */
  LWControl *(*addControl)(LWPanelID panel, const char *control_class, const LWControlDesc *desc,
                           const char *label);
  LWDrawFuncs *drawFuncs;
  void *user_data;
  LWGlobalFunc *globalFun;
};

/* ---------------------------------------------------------------- "RasterServices" --- */

typedef struct LWRaster LWRaster;
typedef LWRaster *LWRasterID;

typedef struct LWRasterFuncs {
  void (*drawPixel)(LWRasterID raster, int color, int x, int y);
  void (*drawRGBPixel)(LWRasterID raster, int r, int g, int b, int x, int y);
  void (*drawLine)(LWRasterID raster, int color, int x, int y, int x2, int y2); /* clipped */
  void (*drawBox)(LWRasterID raster, int color, int x, int y, int w, int h);
  void (*eraseBox)(LWRasterID raster, int x, int y, int w, int h);
  LWRasterID (*create)(int w, int h, int flags);
  void (*destroy)(LWRasterID raster);
  /* Copies the raster's box (sx, sy, w, h) to panel position (dx, dy). */
  void (*blitPanel)(LWRasterID raster, int sx, int sy, LWPanelID panel, int dx, int dy, int w,
                    int h);
} LWRasterFuncs;

/* ---------------------------------------------------------------------- "LWXPanel" --- */

typedef struct LWXPanel LWXPanel; /* opaque, the host's */
typedef LWXPanel *LWXPanelID;

enum { LWXP_VIEW = 1, LWXP_FORM = 2 };

/* A control of a form panel: value identifier, label, control class ("iBoolean", "float",
 * "string", "sFileName", "integer", "color", "vButton"). Lists end with an all-zero entry. */
typedef struct LWXPanelControl {
  unsigned int cid;
  const char *label;
  const char *ctrl_class;
} LWXPanelControl;

/* Data description: value identifier, name, data type ("integer", "float", "string",
 * "color"). Lists end with an all-zero entry. */
typedef struct LWXPanelDataDesc {
  unsigned int vid;
  const char *name;
  const char *data_type;
} LWXPanelDataDesc;

/* Change notification: panel, control id, value id, event (LWXPEVENT_*). */
enum { LWXPEVENT_VALUE = 1, LWXPEVENT_FOCUS = 2, LWXPEVENT_TRACK = 3 };
typedef int (*LWXPanelChangeNotifyFunc)(LWXPanelID panel, unsigned int cid, unsigned int vid,
                                        int event);
typedef void (*LWXPanelBtnClickFunc)(LWXPanelID panel, int cid);

/* Hints: a list of tagged records ending with XPH_END. */
typedef enum {
  XPH_END = 0,
  XPH_TITLE,         /* text */
  XPH_LABEL,         /* id, text */
  XPH_GROUP,         /* id (the group), text (its label), ids / count (members, in order) */
  XPH_BUTTON_CLICK,  /* id, button_click */
  XPH_CHANGE_NOTIFY, /* change_notify, for the whole panel */
  XPH_ENABLE_IF_ON   /* id (the switch), ids / count (enabled only while the switch is on) */
} LWXPanelHintTag;

typedef struct LWXPanelHint {
  LWXPanelHintTag tag;
  unsigned int id;
  const char *text;
  const unsigned int *ids;
  int count;
  LWXPanelChangeNotifyFunc change_notify;
  LWXPanelBtnClickFunc button_click;
} LWXPanelHint;

typedef struct LWXPanelFuncs {
  int version;
  LWXPanelID (*create)(int type, const LWXPanelControl *controls);
  void (*destroy)(LWXPanelID panel);
  /* get / set callbacks are null for a form panel, which keeps the values itself. */
  void (*describe)(LWXPanelID panel, const LWXPanelDataDesc *data, void *get_fn, void *set_fn);
  void (*hint)(LWXPanelID panel, unsigned int id, const LWXPanelHint *hints);
  /* Form values by address: int for "integer", double for "float", char text for "string",
   * double[3] for "color". formGet returns the panel's own storage, valid until the next
   * call on the panel. */
  void (*formSet)(LWXPanelID panel, unsigned int vid, const void *value);
  void *(*formGet)(LWXPanelID panel, unsigned int vid);
  int (*post)(LWXPanelID panel); /* modal: 1 for OK, 0 for Cancel */
} LWXPanelFuncs;

/* ----------------------------------------------------------- "Orogena Run Report" --- */

/* Our own service, beside the host's: at the end of a run that read the data (whether it
 * found any or not), the module tells the host what it made, so that the host can say so in the
 * files it saves and in its summary without knowing the module's rules. A host without the service
 * (the global function gives null) gets the run as before; nothing else depends on it.
 *
 * The record and every text it points to live only during the call: the host copies what it
 * keeps. Angles are degrees; east - west is the area's width, so across 180 degrees east may
 * exceed 180 (or west lie below -180). Texts are UTF-8 or plain ASCII, never null. */
#define LWRUNREPORT_GLOBAL "Orogena Run Report"
#define LW_RUN_REPORT_VERSION 2

typedef struct LWRunReport {
  int version;                /* LW_RUN_REPORT_VERSION */
  int data_type;              /* the panel's index: 0 "GSI MEM", 1 "USGS DEM", ... */
  const char *data_type_name; /* as the panel shows it */
  int coordinate_mode;        /* the panel's index: 0 "PROJECTION", 1 "GEOCENTRIC", 2 "LOCAL" */
  const char *mode_name;      /* as the panel shows it */
  double west, south, east, north;  /* the area's edges */
  double center_lon, center_lat;    /* its centre */
  int grid_cols, grid_rows;         /* the grid the mesh was built from, after every cap */
  double scale_x, scale_y, scale_z; /* the panel's scales, as applied to the positions */
  const char *units;                /* of the positions before the scales: "m" */
  /* How longitude and latitude became positions, in the host's frame (x east, y up, z
   * north): a PROJ definition where one exists ("+proj=sterea ..."), else a short text. */
  const char *projection;
  /* Ground lengths of WGS 84 through the centre: along its parallel from the west edge to the
   * east edge, and along its meridian from the south edge to the north edge, metres. */
  double ground_width, ground_height;
  /* Lowest and highest elevation of the grid's positions with data, metres before the scale;
   * both 0 when none has data. */
  double elevation_min, elevation_max;
  int mesh_built;           /* 1 when the run's mesh edit made points */
  const char *texture_path; /* the texture image the run wrote, "" when none */
  /* Since version 2: the panels' caps, so that a host can say what became of the grid and
   * the texture resolution it typed without knowing the rules that made them. */
  int grid_min, grid_max;               /* the points a side the area panel holds */
  int panel_grid_cols, panel_grid_rows; /* the grid the panel held at OK, before the caps */
  int data_cols, data_rows;             /* source samples the area spans; -1 when unknown */
  int texture_size;       /* the texture's pixels a side, after the caps; 0 when none written */
  int panel_texture_size; /* "Texture resolution" as the option form held it at OK */
} LWRunReport;

typedef struct LWRunReportFuncs {
  void (*report)(const LWRunReport *report);
} LWRunReportFuncs;

/* ------------------------------------------------------------- Modeler command, mesh --- */

typedef void *LWPntID;
typedef void *LWPolID;
typedef unsigned int LWID;
typedef struct st_MeshEditState *EDState;
typedef int EDError;

#define LWID_(a, b, c, d) \
  ((((LWID)(a)) << 24) | (((LWID)(b)) << 16) | (((LWID)(c)) << 8) | ((LWID)(d)))
#define LWVMAP_RGB LWID_('R', 'G', 'B', ' ')
#define LWVMAP_TXUV LWID_('T', 'X', 'U', 'V')
#define LWPOLTYPE_FACE LWID_('F', 'A', 'C', 'E')

enum { EDERR_NONE = 0 };

typedef struct MeshEditOp {
  EDState state;
  int layer;
  void (*done)(EDState state, EDError error, int selection_flags);
  LWPntID (*addPoint)(EDState state, double *xyz);
  int (*pntVMap)(EDState state, LWPntID point, LWID type, const char *name, int dim, float *values);
  LWPolID (*addPoly)(EDState state, LWID type, LWPolID template_polygon, const char *surface,
                     int corner_count, const LWPntID *corners);
} MeshEditOp;

typedef struct LWModCommand {
  void *data; /* the host's */
  const char *argument;
  /* Point buffer size, polygon buffer size, selection mode; null when no edit can begin. */
  MeshEditOp *(*editBegin)(int point_buffer, int polygon_buffer, int selection_mode);
} LWModCommand;

#ifdef __cplusplus
}
#endif

#endif
