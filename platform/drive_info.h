/*
 * drive_info.h - which volume holds a folder, what kind of drive it is, and its label.
 *
 * Vistamap checks that the disc it asks for is in a CD-ROM drive. On POSIX the "disc root" is
 * the mount point that holds the data folder; a CD-ROM drive is a mounted CD/DVD file system
 * (iso9660 or udf, or any file system on an optical drive's device) and its label is that
 * volume's label (read with libblkid when the library was found at build time). Desktops mount
 * each disc at a place of its own (/media/USER/LABEL), so the mounted volumes can also be
 * listed, each with its mount point, kind and label.
 *
 *   char root[PLATFORM_PATH_MAX];
 *   if (platform_mount_root("/media/cdrom/DATA", root, sizeof root) == 0 &&
 *       platform_get_drive_type(root) == PLATFORM_DRIVE_CDROM) ...
 *
 *   platform_volume volumes[32];
 *   int n = platform_list_volumes(volumes, 32);
 *
 * Tests and the batch driver install their own answerer with platform_set_drive_info_source.
 */
#ifndef PLATFORM_DRIVE_INFO_H
#define PLATFORM_DRIVE_INFO_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_PATH_MAX 4096

/* Drive kinds, numbered as the original system numbers them. */
enum {
  PLATFORM_DRIVE_UNKNOWN = 0,
  PLATFORM_DRIVE_NO_ROOT_DIR = 1, /* not the root of a mounted volume */
  PLATFORM_DRIVE_REMOVABLE = 2,
  PLATFORM_DRIVE_FIXED = 3,
  PLATFORM_DRIVE_REMOTE = 4,
  PLATFORM_DRIVE_CDROM = 5,
  PLATFORM_DRIVE_RAMDISK = 6
};

#define PLATFORM_LABEL_MAX 257

/* One mounted volume. */
typedef struct platform_volume {
  char mount_point[PLATFORM_PATH_MAX]; /* with a trailing separator */
  int drive_type;                      /* PLATFORM_DRIVE_* */
  char label[PLATFORM_LABEL_MAX];      /* empty when it has none or it cannot be read */
} platform_volume;

/* An answerer for all four questions; each function follows the contract of the call it
 * stands in for below. A null member is answered by the system. */
typedef struct platform_drive_info_source {
  int (*mount_root)(const char *path, char *root, size_t size);
  int (*drive_type)(const char *root);
  int (*volume_label)(const char *root, char *label, size_t size);
  int (*list_volumes)(platform_volume *volumes, int max);
} platform_drive_info_source;

/* Installs the answerer (copied); null restores the system's. */
void platform_set_drive_info_source(const platform_drive_info_source *source);

/* The system's own answerer, for a stand-in that answers for some volumes only. */
const platform_drive_info_source *platform_system_drive_info(void);

/* The mount point of the volume that holds path (or its nearest existing ancestor), with a
 * trailing separator ("/" for the root file system). 0 on success, -1 when it cannot be found
 * or does not fit in size bytes. */
int platform_mount_root(const char *path, char *root, size_t size);

/* The kind of drive whose volume is mounted at root (a trailing separator is optional). */
int platform_get_drive_type(const char *root);

/* The label of the volume mounted at root: 0 and the label (possibly empty), or -1 when the
 * query fails; the label is cut to size - 1 bytes. */
int platform_get_volume_label(const char *root, char *label, size_t size);

/* The mounted volumes, in the order of the mount table, into volumes[0 .. max - 1]: their
 * number (at most max), or -1 when the mount table cannot be read. A mount point too long for
 * the record is left out. */
int platform_list_volumes(platform_volume *volumes, int max);

#ifdef __cplusplus
}
#endif

#endif
