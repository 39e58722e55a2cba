// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// A test name for a case that is known by its input text: letters and digits stay, every
// other character is spelled out, so distinct texts keep distinct names
// (",5" -> "Comma5", " -20 " -> "SpaceMinus20Space", "0" -> "Number0", "" -> "Empty").
std::string caseName(std::string_view text);
