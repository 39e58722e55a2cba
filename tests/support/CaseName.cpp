// SPDX-License-Identifier: MIT
#include "support/CaseName.h"

#include <cstdio>

std::string caseName(std::string_view text)
{
    if (text.empty())
        return "Empty";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            out += c;
            continue;
        }
        switch (c) {
        case ',': out += "Comma"; break;
        case '.': out += "Point"; break;
        case '-': out += "Minus"; break;
        case '+': out += "Plus"; break;
        case ' ': out += "Space"; break;
        case '%': out += "Percent"; break;
        case '\'': out += "Quote"; break;
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "X%02X", u);
            out += hex;
        }
        }
    }
    // CTest's discovery takes a name of digits alone for a case number and puts the printed
    // parameter in its place.
    if (out.find_first_not_of("0123456789") == std::string::npos)
        return "Number" + out;
    return out;
}
