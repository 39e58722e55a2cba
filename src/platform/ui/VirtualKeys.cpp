// SPDX-License-Identifier: MIT
#include "platform/ui/VirtualKeys.h"

#include <QKeyEvent>

#include <utility>

namespace {
// Keys whose code differs between the two worlds. Symbols map to the key of the US
// layout that types them, which is what the original layout tables report as well.
constexpr std::pair<int, quint16> kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},        {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},      {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},        {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},           {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},        {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},      {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},       {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},            {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},          {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},        {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},      {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},          {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},     {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},  {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},        {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},  {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},   {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},            {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},        {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},           {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},         {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},         {Qt::Key_ParenRight, '0'},
    // Keys the keypad reports with the keypad modifier are handled before this table.
    {Qt::Key_F1, VK_F1},              {Qt::Key_F2, VK_F2},
    {Qt::Key_F3, VK_F3},              {Qt::Key_F4, VK_F4},
    {Qt::Key_F5, VK_F5},              {Qt::Key_F6, VK_F6},
    {Qt::Key_F7, VK_F7},              {Qt::Key_F8, VK_F8},
    {Qt::Key_F9, VK_F9},              {Qt::Key_F10, VK_F10},
    {Qt::Key_F11, VK_F11},            {Qt::Key_F12, VK_F12},
    {Qt::Key_Super_L, VK_LWIN},       {Qt::Key_Super_R, VK_RWIN},
};
} // namespace

// Tries the keypad codes first, then digits and letters, then F13 to F24, and the table last. The
// keypad has to come first because the same Qt key means something else without the modifier:
// Key_Asterisk is VK_MULTIPLY on the keypad, but the 8 key in the table.
quint16 virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        // Keypad 5 gives 0x60 + 5 = 0x65, while the 5 of the main block gives 0x35.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<quint16>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        switch (qtKey) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        // Other keypad keys go on to the general mapping, so the keypad's Enter still gives
        // VK_RETURN.
        default: break;
        }
    }
    // For digits and capital letters Qt's key values are the ASCII codes too, so no table entry is
    // needed.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<quint16>(qtKey);
    // The function key codes run on without a gap: F13 is 0x70 + 12 = 0x7C, and F24 is 0x7C + 11 =
    // 0x87, which is VK_F24.
    if (qtKey >= Qt::Key_F13 && qtKey <= Qt::Key_F24)
        return static_cast<quint16>(VK_F1 + 12 + (qtKey - Qt::Key_F13));
    for (const auto &[qt, vk] : kKeys)
        if (qt == qtKey)
            return vk;
    return 0;
}

// Goes the other way, but without a keypad modifier in the result: VK_NUMPAD5 becomes Key_5, and
// virtualKeyFromQt() turns that into '5' unless the caller adds the modifier.
int qtKeyFromVirtualKey(quint16 virtualKey)
{
    // Digits have to return before the table search, as the table lists only their shifted
    // symbols: '1' would come back as Key_Exclam.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return Qt::Key_0 + (virtualKey - VK_NUMPAD0);
    if (virtualKey >= VK_F1 + 12 && virtualKey <= VK_F24)
        return Qt::Key_F13 + (virtualKey - VK_F1 - 12);
    switch (virtualKey) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    // Both the period and the comma of the keypad map to VK_DECIMAL; the way back settles on the
    // period.
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
    }
    // The first entry for a code is its unshifted key.
    for (const auto &[qt, vk] : kKeys)
        if (vk == virtualKey)
            return qt;
    // VK_SEPARATOR, for one, ends up here, since no range, case or table entry covers it.
    return Qt::Key_unknown;
}

// Builds the set from the modifiers and the buttons held. ssDouble is left out because neither
// argument tells of a double click, and the Meta key has no flag in the set.
TShiftState shiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Only the keyboard part has a counterpart here; mouse buttons and ssDouble are dropped, so
// converting back gives no more than shift.keys().
Qt::KeyboardModifiers qtModifiersFromShiftState(TShiftState shift)
{
    Qt::KeyboardModifiers m;
    if (shift.contains(ssShift))
        m |= Qt::ShiftModifier;
    if (shift.contains(ssAlt))
        m |= Qt::AltModifier;
    if (shift.contains(ssCtrl))
        m |= Qt::ControlModifier;
    return m;
}

QChar keyCharFromQt(const QKeyEvent &event)
{
    // Alt together with Ctrl is let through, because AltGr can arrive as that pair and does type
    // characters.
    const auto mods = event.modifiers();
    // With Alt alone the key goes to the menu, never into a control as a character.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier))
        return QChar();
    const QString text = event.text();
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        // Delete types nothing; some platforms report it as DEL.
        if (c.unicode() == 0x7F)
            return QChar();
        return c;
    }
    // Reached only when the event carries no text, so the control characters are derived from the
    // key itself.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(0x0D);
    case Qt::Key_Backspace: return QChar(0x08);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(0x09);
    case Qt::Key_Escape: return QChar(0x1B);
    default: break;
    }
    // Ctrl with a letter gives its place in the alphabet: Ctrl+A is 1, Ctrl+C is 0x43 - 0x41 + 1 =
    // 3, and Ctrl+Z is 26.
    if ((mods & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(event.key() - Qt::Key_A + 1));
    return QChar();
}
