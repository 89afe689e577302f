/*
 * memory_info.h - how much memory this process can still take.
 *
 * Large buffers are checked against it before they are allocated: on a system that
 * over-commits, an allocation far beyond what the machine holds can succeed and the process is
 * killed later, when its pages are touched. Asking first turns that into an ordinary
 * "out of memory" answer.
 */
#ifndef PLATFORM_MEMORY_INFO_H
#define PLATFORM_MEMORY_INFO_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes that can still be allocated and used without swapping the machine to a halt: the
 * memory the system reports available, limited by what the process's memory control group
 * (a container's limit; cgroup version 1 or 2, every level up to the root) and its
 * address-space and data limits still leave. Returns (unsigned long long)-1 when the system
 * does not say. */
unsigned long long platform_available_memory(void);

/* Installs a replacement answer for tests; (unsigned long long)-1 restores the system's. */
void platform_set_available_memory_for_test(unsigned long long bytes);

/* Reads /proc and /sys below ROOT instead ("" or NULL: the real ones), for tests. */
void platform_set_system_root_for_test(const char *root);

#ifdef __cplusplus
}
#endif

#endif
