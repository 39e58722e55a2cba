// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/WinTypes.h"

#include <QString>

inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
inline constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Answers of WinExec (above 31 is success) and ShellExecute (above 32 is success).
inline constexpr UINT ERROR_FILE_NOT_FOUND = 2;
inline constexpr UINT ERROR_PATH_NOT_FOUND = 3;
inline constexpr UINT ERROR_BAD_FORMAT = 11;
inline constexpr HINSTANCE SE_ERR_FNF = 2;
inline constexpr HINSTANCE SE_ERR_ACCESSDENIED = 5;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;

// Whether the answer of WinExec or ShellExecute means the program or document started.
inline constexpr bool winExecStarted(UINT result) { return result > 31; }
inline constexpr bool shellExecuteStarted(HINSTANCE result) { return result > 32; }

// Everything that leaves the process or looks at other windows goes through this one
// service, so tests can stand in for the desktop. A null QString stands for a null
// pointer argument ("any title", "no parameters").
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual UINT winExec(const QString &cmdLine, int nCmdShow) = 0;
    virtual HINSTANCE shellExecute(HWND hwnd, const QString &verb, const QString &file,
                                   const QString &parameters, const QString &directory, int nCmdShow) = 0;
    virtual HWND findWindow(const QString &className, const QString &windowName) = 0;
    virtual bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) = 0;
    // In Windows form, without a trailing separator.
    virtual QString windowsDirectory() = 0;
    // The running program's file (the host's, never this library's) and the process's
    // current directory, as paths of this system.
    virtual QString executablePath() = 0;
    virtual QString currentDirectory() = 0;
};

// The system's own: DesktopShell on Linux, WindowsShell on Windows.
ShellService &systemShell();
// The service in force: the installed one, else the system's.
ShellService &shellService();
// Installs a service (not owned) and returns the one installed before; nullptr goes
// back to the system's.
ShellService *setShellService(ShellService *service);

UINT WinExec(const QString &cmdLine, int nCmdShow);
HINSTANCE ShellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                       const QString &directory, int nCmdShow);
HWND FindWindow(const QString &className, const QString &windowName);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Copies the directory and its terminating null into `buffer` and returns its length.
// When it does not fit, returns the size needed (null included) and leaves an empty
// string in the buffer.
UINT GetWindowsDirectory(QChar *buffer, UINT size);
// The process's executable, as with a null module handle.
QString GetModuleFileName();
QString GetCurrentDirectory();
