// SPDX-License-Identifier: MIT
#ifndef DURFKAPITAAL_H
#define DURFKAPITAAL_H

#include <stdint.h>

/*
 * libDurfkapitaal.so (Durfkapitaal.dll on Windows): the module for losses on investments in
 * venture capital ("Verliezen op beleggingen in durfkapitaal"). Load it once (dlopen,
 * LoadLibrary) and look up GetPga_DurfKapitaal, its only exported function.
 *
 * Loading the library shows nothing and runs no message loop. The module uses the process's
 * Qt application object when there is one: a host that created its QApplication before loading
 * the library gets the module's data module (bound to the database alias OVIX11, nothing
 * opened) at load. Otherwise the first call creates a QApplication, keeps it until the library
 * is unloaded, and prepares the data module then.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Where the module's window is to stand, in screen pixels. Only Left and Top are used. */
typedef struct DurfAnchorRecord {
    int32_t Left;
    int32_t Top;
    int32_t Unused1;
    int32_t Unused2;
} DurfAnchorRecord;

/*
 * Runs one visit for the taxpayer clientId (the ID of the taxpayer's row in Belplichtige):
 * hides hostWindow (a native window id of this process, 0 for none), shows the module's
 * window modally at (anchor.Left, anchor.Top) and BLOCKS until the user has closed it; then
 * returns with hostWindow shown again and 1 (the declarant code) in *result, which must
 * point to an int32_t.
 *
 * reserved is accepted and ignored; the anchor record is copied and never written.
 * Call it on the thread that runs the Qt GUI (the main thread), one call at a time: it is not
 * re-entrant. If the window cannot be created, the error is reported to the user and the call
 * returns without writing *result.
 *
 * Call it through DurfCallEntry, which passes the five parameters as the library's target
 * expects them.
 */
#if defined(_WIN32) && defined(__i386__)
/*
 * Durfkapitaal.dll on 32-bit Windows keeps the suite's register convention: reserved,
 * clientId and hostWindow in EAX, EDX and ECX; then the address of the caller's anchor record
 * and result pushed in that order, so result lies next to the return address; the library
 * removes those 8 bytes. In GCC's terms that is regparm(3) with the callee popping, the two
 * stack parameters declared in reverse.
 */
#define DURF_ENTRY_CONVENTION __attribute__((regparm(3), stdcall))
void DURF_ENTRY_CONVENTION GetPga_DurfKapitaal(int32_t reserved, int32_t clientId, uint32_t hostWindow,
                                               int32_t *result, const DurfAnchorRecord *anchor);
typedef void(DURF_ENTRY_CONVENTION *GetPga_DurfKapitaalFn)(int32_t, int32_t, uint32_t, int32_t *,
                                                           const DurfAnchorRecord *);

static inline void DurfCallEntry(GetPga_DurfKapitaalFn entry, int32_t reserved, int32_t clientId,
                                 uintptr_t hostWindow, DurfAnchorRecord anchor, int32_t *result)
{
    entry(reserved, clientId, (uint32_t)hostWindow, result, &anchor);
}
#else
#if defined(DURFKAPITAAL_BUILD)
__attribute__((visibility("default")))
#endif
void GetPga_DurfKapitaal(int32_t reserved, int32_t clientId, uintptr_t hostWindow,
                         DurfAnchorRecord anchor, int32_t *result);

typedef void (*GetPga_DurfKapitaalFn)(int32_t, int32_t, uintptr_t, DurfAnchorRecord, int32_t *);

static inline void DurfCallEntry(GetPga_DurfKapitaalFn entry, int32_t reserved, int32_t clientId,
                                 uintptr_t hostWindow, DurfAnchorRecord anchor, int32_t *result)
{
    entry(reserved, clientId, hostWindow, anchor, result);
}
#endif

#ifdef __cplusplus
}
#endif

#endif /* DURFKAPITAAL_H */
