// SPDX-License-Identifier: MIT
#include "platform/core/CodePage.h"

#include <QStringDecoder>

namespace {

// The names the code pages go by in Qt's converters: the Windows ones (125x, 874) and the
// double-byte ones of the Far East (932, 936, 949, 950; ICU knows no "IBM936") by their Windows
// names, the DOS ones (437, 850, ...) by their IBM names.
QByteArray converterName(int codePage)
{
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258) || codePage == 932 || codePage == 936 ||
        codePage == 949 || codePage == 950)
        return "windows-" + QByteArray::number(codePage);
    return "IBM" + QByteArray::number(codePage);
}

} // namespace

bool codePageKnown(int codePage)
{
    return QStringDecoder(converterName(codePage).constData()).isValid();
}

std::optional<QString> decodeCodePage(int codePage, QByteArrayView bytes)
{
    QStringDecoder decode(converterName(codePage).constData(), QStringDecoder::Flag::Stateless);
    if (!decode.isValid())
        return std::nullopt;
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}
