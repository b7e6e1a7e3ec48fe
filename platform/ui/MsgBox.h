#pragma once
// VB's MsgBox and InputBox, and folder browsing, handed to the current ui::User.
//
//     if (ui::MsgBox("Save your Builder project?", ui::vbYesNo + ui::vbQuestion) == ui::vbYes) ...
//
// A message box or input box without a title shows the application's title.
#include <string>

#include "platform/ui/User.h"

namespace ui {

// Shows a message box and answers the button pressed (vbOK ... vbNo). Error 5 for an invalid style.
int MsgBox(const std::string& prompt, int style = 0, const std::string& title = {});

// Shows an input box and answers the text typed; an empty text when the user cancels, as in VB.
std::string InputBox(const std::string& prompt, const std::string& title = {},
                     const std::string& defaultText = {});

// The system's folder browser with the given instruction text: the chosen folder, or "" when cancelled.
std::string BrowseForFolder(const std::string& title);

// The application's title (vb::App().Title), shown by message boxes without a title of their own.
std::string ApplicationTitle();

} // namespace ui
