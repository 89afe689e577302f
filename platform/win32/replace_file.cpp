// Write beside, then replace, on CreateFileW, ReplaceFileW and MoveFileExW: the staged file is
// written through to the disc, and a replaced file keeps its attributes (ReplaceFileW carries
// them over to the new bytes).
#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <atomic>

#include "platform/win32/utf16.h"

/* ---- Staged files a console interrupt should remove ---------------------------------------- */

#define LIVE_SLOTS 32
static char g_live_path[LIVE_SLOTS][PLATFORM_PATH_SIZE];
static std::atomic<int> g_live_used[LIVE_SLOTS];

static void register_live(const char *path) {
  for (int i = 0; i < LIVE_SLOTS; i++) {
    int expected = 0;
    if (g_live_used[i].compare_exchange_strong(expected, 2)) {
      memcpy(g_live_path[i], path, strlen(path) + 1);
      g_live_used[i].store(1);
      return;
    }
  }
}

static void unregister_live(const char *path) {
  for (int i = 0; i < LIVE_SLOTS; i++) {
    if (g_live_used[i].load() == 1 && strcmp(g_live_path[i], path) == 0) {
      g_live_used[i].store(0);
      return;
    }
  }
}

static int remove_path(const char *path) {
  wchar_t *wide = platform_utf16_from_utf8(path);
  if (wide == nullptr) return -1;
  BOOL ok = DeleteFileW(wide);
  free(wide);
  return ok ? 0 : -1;
}

static BOOL WINAPI remove_live_on_interrupt(DWORD) {
  for (int i = 0; i < LIVE_SLOTS; i++) {
    if (g_live_used[i].load() == 1) remove_path(g_live_path[i]);
  }
  return FALSE;  // the default handler ends the process as usual
}

void platform_replace_clean_up_on_signals(void) {
  SetConsoleCtrlHandler(remove_live_on_interrupt, TRUE);
}

/* ---- Opening ------------------------------------------------------------------------------ */

static std::atomic<unsigned> g_serial{0};

static void clear(PlatformReplace *file) {
  file->stream = NULL;
  file->staged[0] = '\0';
  file->mode = PLATFORM_REPLACE_RENAME;
  file->ready = 0;
  file->sink = NULL;
}

static int fail_with(PlatformReplace *file, HANDLE h, int err) {
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (file->staged[0] != '\0') {
    remove_path(file->staged);
    unregister_live(file->staged);
  }
  clear(file);
  return err;
}

static int open_stream(PlatformReplace *file, HANDLE h) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) return fail_with(file, h, EMFILE);
  file->stream = _fdopen(fd, "wb");
  if (file->stream == NULL) {
    int err = errno;
    _close(fd);
    return fail_with(file, INVALID_HANDLE_VALUE, err);
  }
  return 0;
}

int platform_replace_begin(PlatformReplace *file, const char *path) {
  clear(file);
  file->target[0] = '\0';
  if (path == NULL || path[0] == '\0') return ENOENT;
  size_t length = strlen(path);
  if (length >= PLATFORM_PATH_SIZE) return ENAMETOOLONG;
  memcpy(file->target, path, length + 1);
  wchar_t *wide = platform_utf16_from_utf8(path);
  if (wide == nullptr) return fail_with(file, INVALID_HANDLE_VALUE, errno);

  DWORD attributes = GetFileAttributesW(wide);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    free(wide);
    return fail_with(file, INVALID_HANDLE_VALUE, EISDIR);
  }
  // Read-only is the user's word, whatever rights the account has.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    free(wide);
    return fail_with(file, INVALID_HANDLE_VALUE, EACCES);
  }
  // A file the user may not write is not replaced; a device (NUL, CON) is written as it is.
  HANDLE probe = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  free(wide);
  if (probe == INVALID_HANDLE_VALUE) {
    if (exists) return fail_with(file, INVALID_HANDLE_VALUE, platform_errno_from_last_error());
  } else if (GetFileType(probe) != FILE_TYPE_DISK) {
    file->mode = PLATFORM_REPLACE_DIRECT;
    return open_stream(file, probe);
  } else {
    CloseHandle(probe);
  }

  const char *cut = NULL;
  for (const char *p = file->target; *p != '\0'; p++)
    if (*p == '/' || *p == '\\' || (*p == ':' && p == file->target + 1)) cut = p;
  size_t dir_length = cut == NULL ? 0 : (size_t)(cut - file->target) + 1;
  const char *name = file->target + dir_length;
  if (name[0] == '\0') return fail_with(file, INVALID_HANDLE_VALUE, EISDIR);

  for (int attempt = 0; attempt < 100; attempt++) {
    char suffix[64];
    snprintf(suffix, sizeof suffix, ".part-%lu-%u", (unsigned long)GetCurrentProcessId(),
             g_serial.fetch_add(1));
    // A name of at most 255 characters: as much of the target's name as leaves room.
    size_t room = 255 - 1 - strlen(suffix);
    size_t keep = strlen(name) < room ? strlen(name) : room;
    while (keep > 0 && keep < strlen(name) && ((unsigned char)name[keep] & 0xc0) == 0x80) keep--;
    if (dir_length + 1 + keep + strlen(suffix) >= PLATFORM_PATH_SIZE)
      return fail_with(file, INVALID_HANDLE_VALUE, ENAMETOOLONG);
    char *out = file->staged;
    memcpy(out, file->target, dir_length);
    out += dir_length;
    *out++ = '.';
    memcpy(out, name, keep);
    out += keep;
    memcpy(out, suffix, strlen(suffix) + 1);

    wchar_t *staged = platform_utf16_from_utf8(file->staged);
    if (staged == nullptr) {
      file->staged[0] = '\0';
      return fail_with(file, INVALID_HANDLE_VALUE, errno);
    }
    HANDLE h = CreateFileW(staged, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    free(staged);
    if (h == INVALID_HANDLE_VALUE) {
      int err = platform_errno_from_last_error();
      file->staged[0] = '\0';
      if (err == EEXIST) continue;
      return fail_with(file, INVALID_HANDLE_VALUE, err);
    }
    register_live(file->staged);
    return open_stream(file, h);
  }
  return fail_with(file, INVALID_HANDLE_VALUE, EEXIST);
}

/* ---- Finishing ---------------------------------------------------------------------------- */

void platform_replace_abandon(PlatformReplace *file) {
  if (file->stream != NULL) fclose(file->stream);
  if (file->staged[0] != '\0') {
    remove_path(file->staged);
    unregister_live(file->staged);
  }
  clear(file);
}

int platform_replace_finish(PlatformReplace *file) {
  if (file->ready) return 0;
  if (file->stream == NULL) return EBADF;
  int err = 0;
  if (fflush(file->stream) != 0 || ferror(file->stream)) err = errno != 0 ? errno : EIO;
  if (err == 0 && file->mode != PLATFORM_REPLACE_DIRECT) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file->stream)));
    if (!FlushFileBuffers(h)) err = platform_errno_from_last_error();
  }
  FILE *stream = file->stream;
  file->stream = NULL;
  if (fclose(stream) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (err != 0) {
    platform_replace_abandon(file);
    return err;
  }
  file->ready = 1;
  return 0;
}

static int put_in_place(const char *staged, const char *target) {
  wchar_t *from = platform_utf16_from_utf8(staged);
  wchar_t *to = platform_utf16_from_utf8(target);
  int err = 0;
  if (from == nullptr || to == nullptr) {
    err = EILSEQ;
  } else if (DWORD kept = GetFileAttributesW(to); kept != INVALID_FILE_ATTRIBUTES) {
    // The old file's security and short name go to the new bytes with ReplaceFileW; its
    // attributes are put back after, as not every implementation carries them over.
    if (!ReplaceFileW(to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) &&
        !MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      err = platform_errno_from_last_error();
    if (err == 0) SetFileAttributesW(to, kept);
  } else if (!MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = platform_errno_from_last_error();
  }
  free(from);
  free(to);
  return err;
}

int platform_replace_commit(PlatformReplace *file) {
  int err = platform_replace_finish(file);
  if (err != 0) return err;
  if (file->mode == PLATFORM_REPLACE_RENAME) {
    err = put_in_place(file->staged, file->target);
    if (err == 0) {
      unregister_live(file->staged);
      file->staged[0] = '\0';
    }
  }
  platform_replace_abandon(file);
  return err;
}

int platform_replace_commit_all(PlatformReplace *const *files, int count) {
  int err = 0;
  for (int i = 0; i < count && err == 0; i++) err = platform_replace_finish(files[i]);
  for (int i = 0; i < count && err == 0; i++) err = platform_replace_commit(files[i]);
  if (err != 0) {
    for (int i = 0; i < count; i++) platform_replace_abandon(files[i]);
  }
  return err;
}
