// SPDX-License-Identifier: MIT
#include "ModuleLibrary.h"

#include "HostError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <limits>

namespace {

QString executableDirectory()
{
    // /proc/self/exe works before a QCoreApplication exists and whatever argv[0] says.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // Empty when the link cannot be resolved, for instance without /proc; Qt's own answer then
    // serves, which does need the application object.
    const QString target = self.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QCoreApplication::applicationDirPath();
}

// dlerror() clears the message it returns, so this gives the reason once per failure and a second
// call would find none.
QString loaderError()
{
    const char *reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QStringLiteral("onbekende fout");
}

} // namespace

ModuleLibrary::~ModuleLibrary()
{
    // Deliberately never dlclose'd: the suite keeps the module loaded for its whole run, and
    // the library's own unload runs at process exit.
}

QString ModuleLibrary::defaultPath()
{
    return QDir(executableDirectory()).filePath(QStringLiteral(DURF_MODULE_FILE));
}

void ModuleLibrary::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw HostError(QStringLiteral("kan de module %1 niet laden: het bestand bestaat niet").arg(path));
    // Drops an error left by an earlier call, so that loaderError() tells of this one. The same is
    // done before dlsym().
    dlerror();
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one stops the load
    // instead of a later visit. RTLD_LOCAL keeps the module's symbols from being used to resolve
    // those of libraries loaded afterwards.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw HostError(QStringLiteral("kan de module %1 niet laden: %2").arg(path, loaderError()));
    dlerror();
    void *symbol = dlsym(handle_, "GetPga_DurfKapitaal");
    if (!symbol) {
        // Read before dlclose(), which can replace the pending message.
        const QString reason = loaderError();
        dlclose(handle_);
        handle_ = nullptr;
        throw HostError(QStringLiteral("kan de module %1 niet laden: %2").arg(path, reason));
    }
    entry_ = reinterpret_cast<GetPga_DurfKapitaalFn>(symbol);
}

bool ModuleLibrary::takes(std::int64_t clientId)
{
    // The comparison is made in 64 bits, before any cast: 2147483647 passes and 2147483648 does
    // not.
    return clientId >= std::numeric_limits<std::int32_t>::min() && clientId <= std::numeric_limits<std::int32_t>::max();
}

QString ModuleLibrary::refusal(std::int64_t clientId, const QString &name)
{
    const QString id = QString::number(clientId);
    const QString who = name.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(id, name);
    return QStringLiteral("Belastingplichtige %1 kan niet in Durfkapitaal worden geopend: de module neemt alleen "
                          "nummers tot en met %2.")
        .arg(who, QString::number(std::numeric_limits<std::int32_t>::max()));
}

int ModuleLibrary::open(std::int64_t clientId, WId hostWindow, int left, int top)
{
    if (!entry_)
        throw HostError(QStringLiteral("de module is niet geladen"));
    // Cut to 32 bits the ID would name another taxpayer.
    if (!takes(clientId))
        throw HostError(refusal(clientId));
    const DurfAnchorRecord anchor{left, top, 0, 0};
    std::int32_t result = -1;
    // The cast to 32 bits keeps the ID's value because takes() has passed.
    DurfCallEntry(entry_, 0, static_cast<std::int32_t>(clientId), static_cast<uintptr_t>(hostWindow), anchor, &result);
    return result;
}
