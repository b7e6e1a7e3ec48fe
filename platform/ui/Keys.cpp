/*
 * Turns key names as written into a key code and a shift mask, and turns a key stroke into the
 * character KeyPress would carry. ParseKey strips modifiers off the front one "+" at a time and
 * ORs their masks together. It then hands the rest to KeyCodeOf, which tries a single letter or
 * digit, then an F-key number, then the named-key table. KeyAscii works from the finished stroke
 * alone and keeps no state.
 */
#include "platform/ui/Keys.h"

#include <cctype>
#include <strings.h>

namespace ui {

namespace {

struct NamedKey {
    const char* name;
    int keyCode;
};

// Several names share one code (Enter and Return, Del and Delete, and so on); the search takes the
// first name that matches.
constexpr NamedKey kNamedKeys[] = {
    {"Tab", vbKeyTab},       {"Enter", vbKeyReturn},  {"Return", vbKeyReturn}, {"Esc", vbKeyEscape},
    {"Escape", vbKeyEscape}, {"Space", vbKeySpace},   {"Back", vbKeyBack},     {"Backspace", vbKeyBack},
    {"Del", vbKeyDelete},    {"Delete", vbKeyDelete}, {"Ins", vbKeyInsert},    {"Insert", vbKeyInsert},
    {"Home", vbKeyHome},     {"End", vbKeyEnd},       {"PgUp", vbKeyPageUp},   {"PgDn", vbKeyPageDown},
    {"Left", vbKeyLeft},     {"Right", vbKeyRight},   {"Up", vbKeyUp},         {"Down", vbKeyDown},
};

// The match ignores case and covers the whole string: the lengths must agree first, or "Del" would
// match the front of "Delete".
bool Same(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::optional<int> KeyCodeOf(std::string_view name) {
    // A lone letter or digit is its own code, with letters made capital: "a" gives 65 (vbKeyA),
    // and "7" gives 55.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    // "F" followed by one or two digits is a function key, and a lone "F" was already taken above
    // as the letter. "F5" gives 112 + 5 - 1 = 116, while "F0", "F13" and "Fx" give nothing and
    // never reach the named keys.
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 12)
            return vbKeyF1 + number - 1;
        return std::nullopt;
    }
    for (const auto& key : kNamedKeys)
        if (Same(name, key.name))
            return key.keyCode;
    return std::nullopt;
}

} // namespace

std::optional<KeyStroke> ParseKey(std::string_view name) {
    KeyStroke stroke;
    for (;;) {
        // The search starts at position 1, so a name that begins with "+" is never split into an
        // empty modifier; "+" itself then fails in KeyCodeOf.
        const auto plus = name.find('+', 1); // "+" alone is no modifier separator
        if (plus == std::string_view::npos)
            break;
        const auto modifier = name.substr(0, plus);
        // Modifiers are ORed together, so naming one twice does no harm: "Ctrl+Shift+F5" ends with
        // Shift 3 and KeyCode 116.
        if (Same(modifier, "Shift"))
            stroke.Shift |= vbShiftMask;
        else if (Same(modifier, "Ctrl"))
            stroke.Shift |= vbCtrlMask;
        else if (Same(modifier, "Alt"))
            stroke.Shift |= vbAltMask;
        else
            return std::nullopt;
        // A trailing "+", as in "Ctrl+", leaves an empty name, which KeyCodeOf rejects.
        name.remove_prefix(plus + 1);
    }
    const auto code = KeyCodeOf(name);
    if (!code)
        return std::nullopt;
    stroke.KeyCode = *code;
    return stroke;
}

int KeyAscii(const KeyStroke& key) {
    const bool ctrl = (key.Shift & vbCtrlMask) != 0;
    const bool shift = (key.Shift & vbShiftMask) != 0;
    // Alt gives no character, whatever the key.
    if ((key.Shift & vbAltMask) != 0)
        return 0;
    if (key.KeyCode >= 'A' && key.KeyCode <= 'Z') {
        // Ctrl with a letter gives a control character and ignores Shift: Ctrl+C gives 'C' - 'A' +
        // 1 = 3.
        if (ctrl)
            return key.KeyCode - 'A' + 1;
        return shift ? key.KeyCode : key.KeyCode - 'A' + 'a';
    }
    // Ctrl with anything other than a letter gives nothing.
    if (ctrl)
        return 0;
    if (key.KeyCode >= '0' && key.KeyCode <= '9')
        return shift ? 0 : key.KeyCode;
    // Of the named keys, only these four carry a character, and it equals their key code; Tab, the
    // arrows, the F-keys and the rest give 0.
    switch (key.KeyCode) {
    case vbKeySpace:
    case vbKeyReturn:
    case vbKeyEscape:
    case vbKeyBack:
        return key.KeyCode;
    default:
        return 0;
    }
}

} // namespace ui
