/*
 * Keeps the installed user, falls back to a quiet console user when none is installed, and reads
 * message box style numbers. MessageButtons takes the button part of a style, DefaultAnswer picks
 * one of those buttons, and AnswerName names it.
 */
#include "platform/ui/User.h"

#include <iostream>

#include "platform/ui/ConsoleUser.h"
#include "platform/vb/Error.h"

namespace ui {

namespace {

User* g_user = nullptr;

User& QuietUser() {
    // A function-local static, so it is built on first use and serves every later call while no
    // user is installed.
    static ConsoleUser user(ConsoleUser::Mode::Defaults, std::cin, std::cerr);
    return user;
}

} // namespace

User& CurrentUser() {
    return g_user ? *g_user : QuietUser();
}

User* SetCurrentUser(User* user) {
    User* previous = g_user;
    g_user = user;
    return previous;
}

std::vector<int> MessageButtons(int style) {
    // The low three bits are the button part: vbYesNo + vbQuestion = 36, and 36 & 7 = 4 gives Yes,
    // No. Parts 6 and 7 raise error 5.
    switch (style & 7) {
    case vbOKOnly:
        return {vbOK};
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        vb::Raise(vb::err::InvalidProcedureCall, "MsgBox");
    }
}

int DefaultAnswer(int style) {
    const auto buttons = MessageButtons(style);
    // Bits 8 and 9 choose the default button: vbYesNoCancel + vbDefaultButton3 = 515 gives 2, so
    // Cancel. With vbOKOnly + vbDefaultButton3 the 2 lies past the one button, and the first
    // button is used.
    const auto chosen = static_cast<std::size_t>((style >> 8) & 3);
    return chosen < buttons.size() ? buttons[chosen] : buttons.front();
}

std::string AnswerName(int answer) {
    switch (answer) {
    case vbOK:
        return "OK";
    case vbCancel:
        return "Cancel";
    case vbAbort:
        return "Abort";
    case vbRetry:
        return "Retry";
    case vbIgnore:
        return "Ignore";
    case vbYes:
        return "Yes";
    case vbNo:
        return "No";
    default:
        return "answer " + std::to_string(answer);
    }
}

} // namespace ui
