// SPDX-License-Identifier: MIT
// The few <dlfcn.h> calls the project makes, on Windows: LoadLibrary, GetProcAddress,
// FreeLibrary, and the system's message of the last failure. Paths are UTF-8.
#pragma once

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x0
#define RTLD_GLOBAL 0x100

#ifdef __cplusplus
extern "C" {
#endif

void *dlopen(const char *file, int mode);
void *dlsym(void *handle, const char *name);
int dlclose(void *handle);
// The failure since the last call, or null; reading it clears it, as on POSIX.
char *dlerror(void);

#ifdef __cplusplus
}
#endif
