// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// Settings of this edition, fixed at build time; nothing changes them at run time.
// Colours in the toolkit's 0x00BBGGRR order.
inline const QString DatabaseAlias = QStringLiteral("OVIX11");
inline const QString RegistryBaseKey = QStringLiteral("\\Software\\Ovix\\T2011\\");
inline const QString WindowInfoKey = QStringLiteral("WindowInfo");

// The suite's own blue and grey, which the form's design takes up as well.
inline constexpr std::uint32_t SuiteBlue = 0x00C08000;
inline constexpr std::uint32_t SuiteGrey = 0x00A8A8A8;

inline constexpr std::uint32_t ToolbarColor = SuiteGrey;
inline constexpr std::uint32_t MenuColor = 0x00FFFFFF;
inline constexpr std::uint32_t MenuIconBackColor = SuiteBlue;
inline constexpr std::uint32_t MenuSelectColor = 0x00FFE3AA;
inline constexpr std::uint32_t MenuCheckedColor = 0x000080FF;
inline constexpr std::uint32_t ToolbarSingleColor = 0x000000FF;
inline constexpr std::uint32_t PartnerToolbarColor = 0x0000FFFF;
