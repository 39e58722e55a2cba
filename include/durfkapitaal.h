// SPDX-License-Identifier: MIT
#ifndef DURFKAPITAAL_H
#define DURFKAPITAAL_H

#include <stdint.h>

/*
 * libDurfkapitaal.so: the module for losses on investments in venture capital ("Verliezen op
 * beleggingen in durfkapitaal"). Load it once (dlopen) and look up GetPga_DurfKapitaal, its
 * only exported function.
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
 */
#if defined(DURFKAPITAAL_BUILD)
__attribute__((visibility("default")))
#endif
void GetPga_DurfKapitaal(int32_t reserved, int32_t clientId, uintptr_t hostWindow,
                         DurfAnchorRecord anchor, int32_t *result);

typedef void (*GetPga_DurfKapitaalFn)(int32_t, int32_t, uintptr_t, DurfAnchorRecord, int32_t *);

#ifdef __cplusplus
}
#endif

#endif /* DURFKAPITAAL_H */
