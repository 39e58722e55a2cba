// SPDX-License-Identifier: MIT
#include "platform/win/WindowsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

// Maps Windows paths to files of this system. translateWindowsPath rewrites the text, then lets
// matchCase look the names up on disk, so its result depends on what exists at the moment of the
// call. resolveProgram builds on that translation, while resolveDocument takes a path already in
// this system's form and uses matchCase alone. A miss is not reported as an error: it gives a path
// that does not exist or an empty string.
QString windowsDirectoryOnDisk()
{
    const QString configured = qEnvironmentVariable("OVIX_WINDOWS_DIR");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    // A relative XDG_DATA_HOME counts as unset, as the XDG base directory rules ask.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Ovix/windows"));
}

namespace {

// Walks the path from its start and replaces every part that does not exist as written
// by an entry of the same name in another case; parts below a missing one stay as given.
QString matchCase(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const QString exact = current.isEmpty() ? parts[i] : QDir(current).filePath(parts[i]);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        QString found;
        const auto entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            // Where several entries differ only in case, the first one listed wins.
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty())
            break;
        current = current.isEmpty() ? found : dir.filePath(found);
    }
    // i is the first part without a match, or parts.size() after a full walk. With only /data/foo
    // on disk, "/data/Foo/x.txt" stops at i = 2 and becomes "/data/foo/x.txt".
    QStringList rest = parts.mid(i);
    if (rest.isEmpty())
        return current;
    if (current.isEmpty())
        return rest.join(u'/');
    return QDir(current).filePath(rest.join(u'/'));
}

bool isSystemCalculator(const QString &windowsPath)
{
    QString p = windowsPath.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"'))
        p = p.mid(1, p.size() - 2);
    p.replace(u'/', u'\\');
    return p.compare(QStringLiteral("calc.exe"), Qt::CaseInsensitive) == 0
        || p.compare(QStringLiteral("calc"), Qt::CaseInsensitive) == 0
        || p.compare(WindowsDirectoryName + QStringLiteral("\\System32\\Calc.exe"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString translateWindowsPath(const QString &path, const QString &windowsDir)
{
    QString p = path.trimmed();
    if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"'))
        p = p.mid(1, p.size() - 2);
    p.replace(u'\\', u'/');
    if (p.isEmpty())
        return p;

    // A slash or the end must follow the colon, so "C:x" is not taken for a drive path.
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):(/|$)"));
    const auto m = drive.match(p);
    if (m.hasMatch()) {
        const QString rest = p.mid(2);
        static const QRegularExpression windows(QStringLiteral("^/windows(/|$)"),
                                                QRegularExpression::CaseInsensitiveOption);
        // rest still starts with "/windows", whose 8 characters mid(8) drops:
        // "C:\WINDOWS\Help\a.htm" gives windowsDir + "/Help/a.htm". The pattern's (/|$) keeps
        // "/windowsold" out.
        if (m.captured(1).compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0 && windows.match(rest).hasMatch())
            p = windowsDir + rest.mid(8);
        else
            p = rest.isEmpty() ? QStringLiteral("/") : rest;
    }
    // UNC names ("\\server\share") stay as they are: there is no network neighbourhood.
    if (p.startsWith(QStringLiteral("//")))
        return p;
    return matchCase(QDir::cleanPath(p));
}

QString resolveDocument(const QString &path)
{
    const QFileInfo info(path);
    // Only a missing .chm goes on to the page lookup.
    if (info.exists() || info.suffix().compare(QStringLiteral("chm"), Qt::CaseInsensitive) != 0)
        return path;
    const QString page = matchCase(info.dir().filePath(info.completeBaseName() + QStringLiteral(".html")));
    // matchCase returns a path even when nothing matched, so the page has to be checked again.
    return QFileInfo::exists(page) ? page : path;
}

QString resolveProgram(const QString &windowsPath, const QString &windowsDir, const ExecutableFinder &find)
{
    const QString program = translateWindowsPath(windowsPath, windowsDir);
    if (!program.isEmpty() && QFileInfo(program).isFile())
        return program;
    // Tests the path as given, because the translated one no longer holds the "C:\WINDOWS" prefix
    // compared there.
    if (!isSystemCalculator(windowsPath))
        return QString();
    const ExecutableFinder finder = find ? find : [](const QString &name) { return QStandardPaths::findExecutable(name); };
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString found = finder(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
