// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QtGlobal>
#include <Qt>

class QKeyEvent;

// Windows virtual-key codes: key handlers compare against these, whatever the
// keyboard and windowing system underneath.
inline constexpr quint16 VK_BACK = 0x08;
inline constexpr quint16 VK_TAB = 0x09;
inline constexpr quint16 VK_CLEAR = 0x0C;
inline constexpr quint16 VK_RETURN = 0x0D;
inline constexpr quint16 VK_SHIFT = 0x10;
inline constexpr quint16 VK_CONTROL = 0x11;
inline constexpr quint16 VK_MENU = 0x12;
inline constexpr quint16 VK_PAUSE = 0x13;
inline constexpr quint16 VK_CAPITAL = 0x14;
inline constexpr quint16 VK_ESCAPE = 0x1B;
inline constexpr quint16 VK_SPACE = 0x20;
inline constexpr quint16 VK_PRIOR = 0x21;
inline constexpr quint16 VK_NEXT = 0x22;
inline constexpr quint16 VK_END = 0x23;
inline constexpr quint16 VK_HOME = 0x24;
inline constexpr quint16 VK_LEFT = 0x25;
inline constexpr quint16 VK_UP = 0x26;
inline constexpr quint16 VK_RIGHT = 0x27;
inline constexpr quint16 VK_DOWN = 0x28;
inline constexpr quint16 VK_SNAPSHOT = 0x2C;
inline constexpr quint16 VK_INSERT = 0x2D;
inline constexpr quint16 VK_DELETE = 0x2E;
inline constexpr quint16 VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own ASCII codes.
inline constexpr quint16 VK_LWIN = 0x5B;
inline constexpr quint16 VK_RWIN = 0x5C;
inline constexpr quint16 VK_APPS = 0x5D;
inline constexpr quint16 VK_NUMPAD0 = 0x60;
inline constexpr quint16 VK_NUMPAD9 = 0x69;
inline constexpr quint16 VK_MULTIPLY = 0x6A;
inline constexpr quint16 VK_ADD = 0x6B;
inline constexpr quint16 VK_SEPARATOR = 0x6C;
inline constexpr quint16 VK_SUBTRACT = 0x6D;
inline constexpr quint16 VK_DECIMAL = 0x6E;
inline constexpr quint16 VK_DIVIDE = 0x6F;
inline constexpr quint16 VK_F1 = 0x70;
inline constexpr quint16 VK_F2 = 0x71;
inline constexpr quint16 VK_F3 = 0x72;
inline constexpr quint16 VK_F4 = 0x73;
inline constexpr quint16 VK_F5 = 0x74;
inline constexpr quint16 VK_F6 = 0x75;
inline constexpr quint16 VK_F7 = 0x76;
inline constexpr quint16 VK_F8 = 0x77;
inline constexpr quint16 VK_F9 = 0x78;
inline constexpr quint16 VK_F10 = 0x79;
inline constexpr quint16 VK_F11 = 0x7A;
inline constexpr quint16 VK_F12 = 0x7B;
inline constexpr quint16 VK_F24 = 0x87;
inline constexpr quint16 VK_NUMLOCK = 0x90;
inline constexpr quint16 VK_SCROLL = 0x91;
inline constexpr quint16 VK_OEM_1 = 0xBA;      // ;:
inline constexpr quint16 VK_OEM_PLUS = 0xBB;   // =+
inline constexpr quint16 VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr quint16 VK_OEM_MINUS = 0xBD;  // -_
inline constexpr quint16 VK_OEM_PERIOD = 0xBE; // .>
inline constexpr quint16 VK_OEM_2 = 0xBF;      // /?
inline constexpr quint16 VK_OEM_3 = 0xC0;      // `~
inline constexpr quint16 VK_OEM_4 = 0xDB;      // [{
inline constexpr quint16 VK_OEM_5 = 0xDC;      // \|
inline constexpr quint16 VK_OEM_6 = 0xDD;      // ]}
inline constexpr quint16 VK_OEM_7 = 0xDE;      // '"

// The shift state of a key or mouse event, a set as the toolkit has it.
enum TShiftStateFlag : unsigned {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftStateFlag flag) : bits_(flag) {}
    static constexpr TShiftState fromBits(unsigned bits) { TShiftState s; s.bits_ = bits; return s; }

    constexpr bool contains(TShiftStateFlag flag) const { return (bits_ & flag) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr unsigned bits() const { return bits_; }
    // Only the keyboard part (shift, alt, ctrl): what a shortcut is matched on.
    constexpr TShiftState keys() const { return fromBits(bits_ & (ssShift | ssAlt | ssCtrl)); }

    constexpr TShiftState operator|(TShiftState other) const { return fromBits(bits_ | other.bits_); }
    constexpr TShiftState &operator|=(TShiftState other) { bits_ |= other.bits_; return *this; }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    unsigned bits_ = 0;
};

constexpr TShiftState operator|(TShiftStateFlag a, TShiftStateFlag b)
{
    return TShiftState(a) | TShiftState(b);
}

// The one mapping between Qt's keys and the virtual-key codes. 0 when the key has none.
quint16 virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The Qt key a virtual key stands for (the unshifted key); Qt::Key_unknown when none.
int qtKeyFromVirtualKey(quint16 virtualKey);
TShiftState shiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::KeyboardModifiers qtModifiersFromShiftState(TShiftState shift);
// The character the key types, as the character message would carry it: the event's
// text, or the control character of Enter, Tab, Backspace and Esc; QChar() when none.
QChar keyCharFromQt(const QKeyEvent &event);
