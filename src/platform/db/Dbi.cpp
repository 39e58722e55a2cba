// SPDX-License-Identifier: MIT
#include "platform/db/Dbi.h"

#include "platform/db/Session.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {
// Answers the two engine calls with result codes: alias details come from the session and are
// copied into fixed-size, zero-terminated texts, and saving only checks the handle for null. Texts
// longer than their field are cut to capacity - 1 bytes.
void copyText(char *target, std::size_t capacity, const QByteArray &text)
{
    const std::size_t n = std::min(capacity - 1, static_cast<std::size_t>(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}
} // namespace

DBIResult DbiGetDatabaseDesc(const char *alias, DBDesc *desc) noexcept
{
    if (!alias || !desc)
        return DBIERR_INVALIDPARAM;
    try {
        const QString name = QString::fromUtf8(alias);
        TSession &session = Session();
        if (!session.isAlias(name))
            return DBIERR_UNKNOWNDB;
        const QByteArray path = QFile::encodeName(session.aliasPath(name));
        // 260 bytes still fit beside the closing zero, 261 do not. A cut path would name another
        // directory, so it is refused before desc is touched.
        if (static_cast<std::size_t>(path.size()) >= sizeof desc->szPhyName)
            return DBIERR_INVALIDPARAM;
        QByteArray driver = session.aliasDriver(name).toUtf8();
        if (driver.isEmpty())
            driver = "SQLITE";
        std::memset(desc, 0, sizeof *desc);
        copyText(desc->szName, sizeof desc->szName, name.toUtf8());
        copyText(desc->szText, sizeof desc->szText, driver);
        copyText(desc->szPhyName, sizeof desc->szPhyName, path);
        copyText(desc->szDbType, sizeof desc->szDbType, driver);
        return DBIERR_NONE;
    } catch (...) {
        // An exception leaving a noexcept function would end the program.
        return DBIERR_UNKNOWNDB;
    }
}

DBIResult DbiSaveChanges(hDBICur cursor) noexcept
{
    return cursor ? DBIERR_NONE : DBIERR_INVALIDHNDL;
}
