// SPDX-License-Identifier: MIT
#include "FuzzTargets.h"

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/win/RegistryFile.h"
#include "startup/WindowGeometry.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Takes the restored geometry and stops the run at the first value that could not make a
// usable window.
class CheckedGeometry final : public WindowGeometryTarget {
public:
    explicit CheckedGeometry(const WindowLimits &limits) : limits_(limits) {}

    void setLeft(int value) override { checkPosition(value, limits_.screen.width()); }
    void setTop(int value) override { checkPosition(value, limits_.screen.height()); }
    void setWidth(int value) override
    {
        checkSize(value, limits_.screen.width(), limits_.chrome.width() + SmallestClientSize.width());
    }
    void setHeight(int value) override
    {
        checkSize(value, limits_.screen.height(), limits_.chrome.height() + SmallestClientSize.height());
        height_ = value;
    }
    void setTabHeight(qint16 value) override
    {
        const qint64 clientHeight = qint64(height_) - limits_.chrome.height();
        if (value != DefaultTabHeight && (value < 1 || value > clientHeight / 4))
            std::abort();
    }

private:
    static void checkPosition(int value, int screenExtent)
    {
        if (value != 0 && (value < 0 || value >= screenExtent))
            std::abort();
    }
    static void checkSize(int value, int screenExtent, qint64 smallest)
    {
        if (value < smallest || value > std::max<qint64>(screenExtent, smallest))
            std::abort();
    }

    WindowLimits limits_;
    int height_ = 0;
};

} // namespace

void fuzzRegistryFile(const std::uint8_t *data, std::size_t size)
{
    const RegistryFile file = RegistryFile::parse(bytes(data, size));
    // Reading back the key the module asks for must be as safe as the parse itself.
    const QString path = RegistryFile::canonicalPath(QStringLiteral("HKEY_CURRENT_USER"),
                                                     QStringLiteral("\\Software\\Ovix\\T2011\\WindowInfo"));
    const RegistryFile::Values *values = file.key(path);
    if (values) {
        for (auto it = values->cbegin(); it != values->cend(); ++it)
            (void)it.value().text.size();
    }

    // The key's values as the registry object reads an integer: nothing stored gives the
    // fallback, a value of another type is an error.
    const StoredIntegerReader read = [values](const QString &name, int fallback) {
        if (!values)
            return fallback;
        const auto it = values->constFind(RegistryFile::foldName(name));
        if (it == values->cend())
            return fallback;
        if (it->type != REG_DWORD)
            throw ERegistryException(name);
        return static_cast<int>(it->dword);
    };
    // Screens as the metrics may report them, from none at all to the whole int range,
    // with the chrome of a window before and after it has a frame.
    static const WindowLimits screens[] = {
        {QSize(1280, 1024), QSize(0, 17)},   {QSize(800, 600), QSize(16, 59)},
        {QSize(0, 0), QSize(0, 17)},         {QSize(-1, -1), QSize(16, 59)},
        {QSize(120, 130), QSize(16, 59)},    {QSize(INT_MAX, INT_MAX), QSize(0, 17)},
        {QSize(INT_MIN, INT_MIN), QSize(16, 59)},
    };
    for (const WindowLimits &limits : screens) {
        CheckedGeometry geometry(limits);
        try {
            RestoreWindowGeometry(read, limits, geometry);
        } catch (const ERegistryException &) {
            // A value of another type ends the restoring, as it ends the form's creation code.
        } catch (const ERangeError &) {
            // So does a tab height beyond 16 bits.
        }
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
