/* SPDX-License-Identifier: MIT */
/*
 * A 32-bit Windows host in plain C that calls Durfkapitaal.dll exactly as the suite does: from
 * a window of its own, with the three first parameters in EAX, EDX and ECX and the address of
 * its anchor record and of its result pushed in that order, the library removing both.
 *
 *   RegisterHost.exe DLL CLIENT-ID [HOLD-MS [WIDTHxHEIGHT]]
 *
 * Each call is ended the way a clerk ends it: once the module's window has been shown for
 * HOLD-MS milliseconds (default 300), the host's timer closes it; WIDTHxHEIGHT is the size the
 * form's visible frame must have (the geometry stored in the registry). It prints one line per
 * check and a closing "N passed, M failed"; the exit status is 1 when any check failed.
 */
#define _WIN32_WINNT 0x0A00
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct AnchorRecord {
    int32_t left, top, unused1, unused2;
} AnchorRecord;

static int passed, failed;
static HWND hostWindow;
static DWORD holdMs = 300;
static long expectedWidth, expectedHeight;

static void check(int ok, const char *what)
{
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    fflush(stdout);
    if (ok)
        ++passed;
    else
        ++failed;
}

/* What the timer saw while the module's window was up. */
static struct {
    HWND moduleWindow;
    DWORD shownAt;
    int hostVisibleDuring;
    int ticksUp, ticksNotOwned;
    int sawModule;
    char title[256];
    RECT frame;
} during;

static BOOL CALLBACK findModuleWindow(HWND window, LPARAM unused)
{
    (void)unused;
    if (window != hostWindow && IsWindowVisible(window) && GetWindow(window, GW_OWNER) != window) {
        char title[256] = "";
        GetWindowTextA(window, title, sizeof title);
        /* The module's form has a caption; Qt's helper windows have none. */
        if (title[0]) {
            during.moduleWindow = window;
            memcpy(during.title, title, sizeof title);
            return FALSE;
        }
    }
    return TRUE;
}

static void CALLBACK onTimer(HWND window, UINT message, UINT_PTR id, DWORD now)
{
    (void)window, (void)message, (void)id;
    if (!during.moduleWindow) {
        EnumThreadWindows(GetCurrentThreadId(), findModuleWindow, 0);
        if (!during.moduleWindow)
            return;
        during.sawModule = 1;
        during.shownAt = now;
        during.hostVisibleDuring = hostWindow && IsWindowVisible(hostWindow);
    }
    /* At every tick while the form is up, the host's window is to own it. */
    if (IsWindowVisible(during.moduleWindow)) {
        ++during.ticksUp;
        if (GetWindow(during.moduleWindow, GW_OWNER) != hostWindow)
            ++during.ticksNotOwned;
    }
    if (now - during.shownAt >= holdMs && IsWindow(during.moduleWindow)) {
        GetWindowRect(during.moduleWindow, &during.frame);
        PostMessageA(during.moduleWindow, WM_CLOSE, 0, 0);
    }
}

static uintptr_t espBefore, espAfter;

/*
 * The call itself, in the suite's register convention. ESP is read right before the
 * parameters are pushed and right after the call returns: with the library removing its
 * 8 bytes they are equal.
 */
static void callRegister(void *entry, int32_t reserved, int32_t clientId, uint32_t window,
                         const AnchorRecord *anchor, int32_t *result)
{
    __asm__ volatile("movl %%esp, %[before]\n\t"
                     "pushl %[anchor]\n\t"
                     "pushl %[result]\n\t"
                     "call *%[entry]\n\t"
                     "movl %%esp, %[after]\n\t"
                     : [before] "=m"(espBefore), [after] "=m"(espAfter), "+a"(reserved), "+d"(clientId),
                       "+c"(window)
                     : [entry] "b"(entry), [anchor] "S"(anchor), [result] "D"(result)
                     : "memory", "cc");
}

static void visit(void *entry, const char *name, HWND window, int32_t clientId, int32_t reserved)
{
    char what[200];
    AnchorRecord anchor = {100, 50, 7, -7};
    const AnchorRecord before = anchor;
    int32_t result = -1;

    memset(&during, 0, sizeof during);
    UINT_PTR timer = SetTimer(NULL, 0, 50, onTimer);
    callRegister(entry, reserved, clientId, (uint32_t)(uintptr_t)window, &anchor, &result);
    KillTimer(NULL, timer);

    printf("%s: result=%d\n", name, (int)result);
    snprintf(what, sizeof what, "%s: result 1", name);
    check(result == 1, what);
    snprintf(what, sizeof what, "%s: the caller's anchor record unchanged", name);
    check(memcmp(&anchor, &before, sizeof anchor) == 0, what);
    snprintf(what, sizeof what, "%s: stack balanced (ESP 0x%08lx before, 0x%08lx after)", name,
             (unsigned long)espBefore, (unsigned long)espAfter);
    check(espBefore == espAfter, what);
    /* The form, not a message that the taxpayer was not found: the client id arrived. */
    snprintf(what, sizeof what, "%s: the module's form was shown (\"%s\")", name, during.title);
    check(during.sawModule && strcmp(during.title, "Verliezen op beleggingen in durfkapitaal") == 0, what);
    /* Windows 10 draws no resize border left, right and below: the visible frame starts that
     * far inside the window's rectangle, and it is what stands at the anchor. */
    const long gap = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    snprintf(what, sizeof what, "%s: the form's visible frame stood at the anchor (%ld, %ld)", name,
             (long)during.frame.left + gap, (long)during.frame.top);
    check(during.frame.left + gap == anchor.left && during.frame.top == anchor.top, what);
    if (expectedWidth) {
        const long width = during.frame.right - during.frame.left - 2 * gap;
        const long height = during.frame.bottom - during.frame.top - gap;
        snprintf(what, sizeof what, "%s: the form's visible frame had the stored size (%ldx%ld)", name, width, height);
        check(width == expectedWidth && height == expectedHeight, what);
    }
    if (window) {
        snprintf(what, sizeof what, "%s: host window hidden during the call", name);
        check(during.sawModule && !during.hostVisibleDuring, what);
        snprintf(what, sizeof what, "%s: the host window owned the module's form (%d of %d looks)", name,
                 during.ticksUp - during.ticksNotOwned, during.ticksUp);
        check(during.ticksUp > 0 && during.ticksNotOwned == 0, what);
        snprintf(what, sizeof what, "%s: host window shown again after it", name);
        check(IsWindowVisible(window) != 0, what);
    }
}

static LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s DLL CLIENT-ID [HOLD-MS [WIDTHxHEIGHT]]\n", argv[0]);
        return 2;
    }
    const int32_t clientId = atoi(argv[2]);
    if (argc > 3)
        holdMs = (DWORD)atol(argv[3]);
    if (argc > 4 && sscanf(argv[4], "%ldx%ld", &expectedWidth, &expectedHeight) != 2) {
        fprintf(stderr, "not a size: %s\n", argv[4]);
        return 2;
    }

    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "DurfRegisterHost";
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    hostWindow = CreateWindowA("DurfRegisterHost", "Aangifte (testhost)", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                               NULL, NULL, windowClass.hInstance, NULL);
    ShowWindow(hostWindow, SW_SHOW);
    UpdateWindow(hostWindow);

    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        printf("FAIL cannot load %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    void *entry = (void *)GetProcAddress(library, "GetPga_DurfKapitaal");
    check(entry != NULL, "GetPga_DurfKapitaal exported by name");
    check(entry != NULL && (void *)GetProcAddress(library, MAKEINTRESOURCEA(1)) == entry,
          "the same function at ordinal 1");
    if (!entry)
        return 1;

    visit(entry, "first call", hostWindow, clientId, 0);
    visit(entry, "second call in a row", hostWindow, clientId, 12345);
    visit(entry, "host window handle 0", NULL, clientId, 0);

    FreeLibrary(library);
    DestroyWindow(hostWindow);
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
