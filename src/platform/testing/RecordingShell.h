// SPDX-License-Identifier: MIT
#pragma once

#include "platform/win/Shell.h"

#include <QStringList>
#include <vector>

// One call that left (or would have left) the process.
struct ShellCall {
    QString function;      // "WinExec", "ShellExecute", "FindWindow", "SetWindowPos"
    QStringList arguments; // in the call's order; handles as numbers, HWND_TOPMOST by name

    // WinExec("C:\WINDOWS\Calc.exe", 1)
    QString toString() const;
    friend bool operator==(const ShellCall &, const ShellCall &) = default;
};

// The test double of the shell: installed for its lifetime (the previous service comes
// back after), it starts nothing and records every launch and window call in order.
// FindWindow answers from the table filled with addWindow; the directory queries answer
// the values set here and are not recorded.
class RecordingShell : public ShellService {
public:
    RecordingShell();
    ~RecordingShell() override;
    RecordingShell(const RecordingShell &) = delete;
    RecordingShell &operator=(const RecordingShell &) = delete;

    const std::vector<ShellCall> &calls() const { return calls_; }
    // The calls as text, one per call.
    QStringList log() const;
    void clear() { calls_.clear(); }

    // A null title matches a search for any title; the class compares without case.
    void addWindow(const QString &className, const QString &title, HWND hwnd);
    void setWinExecResult(UINT result) { winExecResult_ = result; }
    void setShellExecuteResult(HINSTANCE result) { shellExecuteResult_ = result; }
    void setWindowsDirectory(const QString &dir) { windowsDirectory_ = dir; }
    void setExecutablePath(const QString &path) { executablePath_ = path; }
    void setCurrentDirectory(const QString &dir) { currentDirectory_ = dir; }

    UINT winExec(const QString &cmdLine, int nCmdShow) override;
    HINSTANCE shellExecute(HWND hwnd, const QString &verb, const QString &file, const QString &parameters,
                           const QString &directory, int nCmdShow) override;
    HWND findWindow(const QString &className, const QString &windowName) override;
    bool setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override;
    QString windowsDirectory() override { return windowsDirectory_; }
    QString executablePath() override { return executablePath_; }
    QString currentDirectory() override { return currentDirectory_; }

private:
    struct Window {
        QString className;
        QString title;
        HWND hwnd;
    };

    std::vector<ShellCall> calls_;
    std::vector<Window> windows_;
    UINT winExecResult_ = 33;
    HINSTANCE shellExecuteResult_ = 42;
    QString windowsDirectory_ = QStringLiteral("C:\\WINDOWS");
    QString executablePath_ = QStringLiteral("/opt/ovix/bin/host");
    QString currentDirectory_ = QStringLiteral("/home/user/work");
    ShellService *previous_; // null: the desktop shell
};
