/*
 * dlfcn.h - module loading as the host calls it, on LoadLibraryW and GetProcAddress (the file
 * name is UTF-8).
 */
#ifndef PLATFORM_WIN32_DLFCN_H
#define PLATFORM_WIN32_DLFCN_H

#ifdef __cplusplus
extern "C" {
#endif

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0x100

void *dlopen(const char *file, int mode);
void *dlsym(void *handle, const char *name);
int dlclose(void *handle);
/* What the last failed call of this thread says, once; NULL when nothing failed. */
const char *dlerror(void);

#ifdef __cplusplus
}
#endif

#endif
