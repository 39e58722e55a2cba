// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

// The Windows directory as the module sees it, the answer of GetWindowsDirectory.
inline const QString WindowsDirectoryName = QStringLiteral("C:\\WINDOWS");

// Where that directory lies on this system: $OVIX_WINDOWS_DIR, else
// $XDG_DATA_HOME/Ovix/windows (XDG default ~/.local/share).
QString windowsDirectoryOnDisk();

// The one translation of a Windows path to a path of this system:
// - backslashes become slashes and surrounding quotes go;
// - "C:\WINDOWS\..." (any case) lies under `windowsDir`;
// - another drive path loses its drive letter ("D:\data\x" is "/data/x");
// - every other path keeps its form ("/home/u\Calculator.exe" is "/home/u/Calculator.exe").
// Names that do not exist as written are matched without case, as Windows matches them.
QString translateWindowsPath(const QString &path, const QString &windowsDir = windowsDirectoryOnDisk());

// The file the desktop opens for a document path of this system: the file itself when it
// is there. A Windows compiled help file (.chm) that is not there stands for the HTML page
// of the same name beside it ("<dir>/Ovix.chm" opens "<dir>/Ovix.html"), which the desktop's
// browser shows; the page's name is matched without case. Otherwise the path as given.
QString resolveDocument(const QString &path);

using ExecutableFinder = std::function<QString(const QString &name)>;

// The program to start for a Windows program path: the translated file when it exists.
// The system calculator (Calc.exe in System32, or named bare) that is not there stands for
// the desktop's calculator: the first of gnome-calculator, kcalc, galculator and xcalc
// that `find` locates on PATH. Empty when there is nothing to start.
QString resolveProgram(const QString &windowsPath, const QString &windowsDir = windowsDirectoryOnDisk(),
                       const ExecutableFinder &find = {});
