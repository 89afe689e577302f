/*
 * sys/mman.h - anonymous private mappings, the only kind the shared code asks for: zeroed
 * pages that stay untouched until written, from VirtualAlloc.
 */
#ifndef PLATFORM_WIN32_SYS_MMAN_H
#define PLATFORM_WIN32_SYS_MMAN_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED ((void *)-1)

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset);
int munmap(void *addr, size_t length);

#ifdef __cplusplus
}
#endif

#endif
