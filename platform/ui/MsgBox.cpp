/*
 * Sends message boxes, input boxes and the folder browser to the current ui::User. An empty title
 * is replaced by the application's title, and the results are brought back to what VB code
 * expects.
 */
#include "platform/ui/MsgBox.h"

#include <algorithm>

#include "platform/vb/App.h"
#include "platform/vb/Error.h"

namespace ui {

std::string ApplicationTitle() {
    return vb::App().Title();
}

int MsgBox(const std::string& prompt, int style, const std::string& title) {
    // An invalid style raises its error here, so the user is never asked.
    const auto buttons = MessageButtons(style); // validates the style before anyone sees the box
    MessageRequest request{prompt, style, title.empty() ? ApplicationTitle() : title};
    const int answer = CurrentUser().MessageBox(request);
    // A User that answers with a button this style does not have gets the style's default button
    // instead. For example, vbCancel on a vbYesNo box with vbDefaultButton2 becomes vbNo.
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        return DefaultAnswer(style); // a user cannot press a button the box does not have
    return answer;
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    InputRequest request{prompt, title.empty() ? ApplicationTitle() : title, defaultText};
    // A cancelled input box gives "", which cannot be told apart from an empty answer.
    return CurrentUser().InputBox(request).value_or(std::string{});
}

std::string BrowseForFolder(const std::string& title) {
    FileRequest request;
    request.Kind = FileDialogKind::Folder;
    request.Title = title;
    return CurrentUser().FileDialog(request).value_or(std::string{});
}

} // namespace ui
