// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Text in one of Windows' or DOS's code pages (1252, 850, 437, ...), read through the
// system's own conversion: Qt's converters (ICU) on Linux, MultiByteToWideChar on Windows.

// Whether text in that code page can be read here.
bool codePageKnown(int codePage);

// The bytes as text; empty when the code page is unknown or a byte stands for no character
// in it.
std::optional<QString> decodeCodePage(int codePage, QByteArrayView bytes);
