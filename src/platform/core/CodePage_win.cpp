// SPDX-License-Identifier: MIT
#include "platform/core/CodePage.h"

#include <windows.h>

// Asks the Windows conversion API itself, in its strict mode, so a byte without a character yields
// no text instead of a replacement character.
bool codePageKnown(int codePage)
{
    return codePage > 0 && IsValidCodePage(static_cast<UINT>(codePage));
}

std::optional<QString> decodeCodePage(int codePage, QByteArrayView bytes)
{
    if (!codePageKnown(codePage))
        return std::nullopt;
    // MultiByteToWideChar refuses a length of zero, so without this step empty input would come
    // back as a failure.
    if (bytes.isEmpty())
        return QString();
    const auto size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, bytes.data(), size,
                                           nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, bytes.data(), size,
                        reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
}
