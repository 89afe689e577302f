/*
 * key_state.h - is a key down at this moment?
 *
 * The hosting process answers: the windowed host from the real keyboard, the batch host from
 * its script, tests from a double. Built as a shared library so that the host and every module
 * it loads see the same answerer.
 */
#ifndef PLATFORM_KEY_STATE_H
#define PLATFORM_KEY_STATE_H

#ifdef __cplusplus
extern "C" {
#endif

#define PLATFORM_VK_ESCAPE 27

/* Returns whether the virtual key is down now (non-zero) or not (0). */
typedef int (*platform_key_state_fn)(int virtual_key);

/* Installs the answerer; null restores the default, which says no key is ever down. */
void platform_set_key_state_source(platform_key_state_fn source);

/* As the original system call: the highest bit (0x8000) set when the key is down now. */
short platform_get_async_key_state(int virtual_key);

#ifdef __cplusplus
}
#endif

#endif
