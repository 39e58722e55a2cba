// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include "platform/core/Currency.h"
#include "platform/core/FormatSettings.h"
#include "platform/win/RegistryFile.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>

namespace {

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace

void fuzzRegistryFile(const std::uint8_t *data, std::size_t size)
{
    const RegistryFile file = RegistryFile::parse(bytes(data, size));
    // Reading back the key the module asks for must be as safe as the parse itself.
    const QString path = RegistryFile::canonicalPath(QStringLiteral("HKEY_CURRENT_USER"),
                                                     QStringLiteral("\\Software\\Ovix\\T2011\\WindowInfo"));
    if (const RegistryFile::Values *values = file.key(path)) {
        for (auto it = values->cbegin(); it != values->cend(); ++it)
            (void)it.value().text.size();
    }
}

void fuzzMoneyText(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(bytes(data, size));
    const std::optional<Currency> value = Currency::tryParse(text);
    if (!value)
        return;
    // What was accepted must print and read back to the same amount.
    const std::optional<Currency> again = Currency::tryParse(value->toString());
    if (!again || again->raw() != value->raw())
        std::abort();
}
