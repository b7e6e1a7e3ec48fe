#pragma once
// VB's key codes and shift masks, and key names as people write them ("Ctrl+Tab", "Shift+F5", "Del").
//
// A key name is any number of modifiers ("Shift", "Ctrl", "Alt", joined by "+") and one key: a letter or
// digit, "F1" .. "F12", or one of "Tab", "Enter" (or "Return"), "Esc" (or "Escape"), "Space", "Back" (or
// "Backspace"), "Del" (or "Delete"), "Ins" (or "Insert"), "Home", "End", "PgUp", "PgDn", "Left", "Right",
// "Up", "Down". Names compare without regard to case. A menu's Shortcut uses the same names.
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyA = 65;   // letters A..Z are 65..90, digits 0..9 are 48..57
inline constexpr int vbKeyF1 = 112; // F1..F12 are 112..123
inline constexpr int vbKeyF5 = 116;

// Shift states: the Shift argument of key and mouse events is their sum.
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

// Mouse buttons.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

struct KeyStroke {
    int KeyCode{0};
    int Shift{0};
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The key a name stands for; nothing for a name that is not a key.
std::optional<KeyStroke> ParseKey(std::string_view name);
// The character a key gives in KeyPress (KeyAscii), 0 for a key that gives none: letters (capitals with
// Shift, control characters 1..26 with Ctrl), digits, Space, Enter 13, Esc 27, Backspace 8.
int KeyAscii(const KeyStroke& key);

} // namespace ui
