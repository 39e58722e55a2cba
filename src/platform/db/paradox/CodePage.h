// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>
#include <optional>

// A code page the desktop engine wrote its tables' text in, decoded as the engine's own
// tables map the bytes: the DOS ones (437, 850, 852, ...), the Windows ones (874,
// 1250-1258) and the double-byte ones of the Far East (932, 936, 949, 950). The system's own
// conversion does the work (platform/core/CodePage.h: Qt's converters on Linux,
// MultiByteToWideChar on Windows); where it differs from the engine's, this corrects it:
// - bytes 0x00-0x7F are ASCII on every code page (the IBM tables swap 0x1A, 0x1C and 0x7F
//   round, and give the Japanese code page the same swap);
// - a few characters of the DOS code pages (437's 0xE6 is the micro sign, not Greek mu;
//   852's 0xAA the not sign, which the IBM table leaves out; two of 869's);
// - on a Windows code page a byte it does not define is refused, where the converter would
//   pass it through as a C1 control or a private-use character.
class CodePage {
public:
    // The engine's code page of that number; none for any other (an EBCDIC one, or what a
    // damaged header holds).
    static std::optional<CodePage> of(int number);

    // The text of the bytes; none when they hold a byte or sequence the code page does not
    // define.
    std::optional<QString> decode(QByteArrayView bytes) const;

private:
    // One UTF-16 unit per byte; Undefined where the code page has no character.
    using SingleByte = std::array<char16_t, 256>;
    static constexpr char16_t Undefined = 0xFFFF;

    std::shared_ptr<const SingleByte> single_; // the single-byte code pages
    int doubleByte_ = 0;                       // the double-byte ones, through the conversion
    bool swapsControls_ = false;               // that conversion swaps 0x1A, 0x1C and 0x7F
};
