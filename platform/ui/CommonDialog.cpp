/*
 * Implements the common dialog control's file dialogs. The control's settings are copied into a
 * FileRequest and passed to the current user, and the chosen path is stored back into FileName.
 * ShowOpen and ShowSave differ only in the request's kind. Every property accessor calls Touch
 * before it reads or writes. Describe registers the same accessors, with their design defaults, in
 * the property list.
 */
#include "platform/ui/CommonDialog.h"

#include "platform/ui/User.h"
#include "platform/vb/Error.h"
#include "platform/win/Paths.h"

namespace ui {

CommonDialog::CommonDialog(Host* host, std::string name, int index)
    : Control(host, std::move(name), "CommonDialog", index) {
    SetHasPosition(false);
}

void CommonDialog::ShowOpen() {
    Run(false);
}
void CommonDialog::ShowSave() {
    Run(true);
}

void CommonDialog::Run(bool save) {
    Touch();
    FileRequest request;
    request.Kind = save ? FileDialogKind::Save : FileDialogKind::Open;
    request.Title = m_dialogTitle;
    request.Filter = m_filter;
    request.FilterIndex = m_filterIndex;
    request.InitDir = m_initDir;
    request.FileName = m_fileName;
    request.DefaultExt = m_defaultExt;
    request.Flags = m_flags;
    // Settings are read at the moment of the call, so changes made between two uses apply to the
    // next one. An empty result means the user cancelled.
    auto chosen = CurrentUser().FileDialog(request);
    // On cancel, FileName keeps its earlier value. With CancelError set, Raise is called before
    // returning.
    if (!chosen) {
        if (m_cancelError)
            vb::Raise(vb::err::UserCancel, Name(), "Cancel was selected.");
        return;
    }
    const std::string title(win::FileNameOf(*chosen));
    // The extension of DefaultExt, given as "svb", ".svb" or as a filter's "*.svb".
    std::string_view extension = m_defaultExt;
    // Keeping only the text after the last dot maps "*.svb" to "svb" and ".svb" to "svb", and
    // leaves "svb" as it is. "*.*" leaves "*".
    if (const auto dot = extension.rfind('.'); dot != std::string_view::npos)
        extension.remove_prefix(dot + 1);
    // The extension is added only if it is non-empty and holds no wildcard, and only if the chosen
    // file name is non-empty and has no dot. For example, "docs/report" becomes "docs/report.svb",
    // while "report.txt" and DefaultExt "*.*" add nothing.
    if (!extension.empty() && extension.find_first_of("*?") == std::string_view::npos && !title.empty() &&
        title.find('.') == std::string::npos)
        *chosen += "." + std::string(extension);
    m_fileName = *chosen;
}

const std::string& CommonDialog::FileName() const {
    Touch();
    return m_fileName;
}
void CommonDialog::SetFileName(std::string value) {
    Touch();
    m_fileName = std::move(value);
}
// The title is derived from FileName on every read and is not stored, so SetFileName changes it
// too.
std::string CommonDialog::FileTitle() const {
    Touch();
    return std::string(win::FileNameOf(m_fileName));
}
const std::string& CommonDialog::Filter() const {
    Touch();
    return m_filter;
}
void CommonDialog::SetFilter(std::string value) {
    Touch();
    m_filter = std::move(value);
}
int CommonDialog::FilterIndex() const {
    Touch();
    return m_filterIndex;
}
void CommonDialog::SetFilterIndex(int value) {
    Touch();
    m_filterIndex = value;
}
const std::string& CommonDialog::DefaultExt() const {
    Touch();
    return m_defaultExt;
}
void CommonDialog::SetDefaultExt(std::string value) {
    Touch();
    m_defaultExt = std::move(value);
}
const std::string& CommonDialog::DialogTitle() const {
    Touch();
    return m_dialogTitle;
}
void CommonDialog::SetDialogTitle(std::string value) {
    Touch();
    m_dialogTitle = std::move(value);
}
long CommonDialog::Flags() const {
    Touch();
    return m_flags;
}
void CommonDialog::SetFlags(long value) {
    Touch();
    m_flags = value;
}
bool CommonDialog::CancelError() const {
    Touch();
    return m_cancelError;
}
void CommonDialog::SetCancelError(bool value) {
    Touch();
    m_cancelError = value;
}
const std::string& CommonDialog::InitDir() const {
    Touch();
    return m_initDir;
}
void CommonDialog::SetInitDir(std::string value) {
    Touch();
    m_initDir = std::move(value);
}

void CommonDialog::Describe(PropertyList& list) const {
    Control::Describe(list);
    // Each property is registered with its getter, its setter and the Defaults value that the
    // member initializers also use.
    list.Add("FileName", &CommonDialog::FileName, &CommonDialog::SetFileName, Defaults::FileName);
    list.Add("Filter", &CommonDialog::Filter, &CommonDialog::SetFilter, Defaults::Filter);
    list.Add("FilterIndex", &CommonDialog::FilterIndex, &CommonDialog::SetFilterIndex, Defaults::FilterIndex);
    list.Add("DefaultExt", &CommonDialog::DefaultExt, &CommonDialog::SetDefaultExt, Defaults::DefaultExt);
    list.Add("DialogTitle", &CommonDialog::DialogTitle, &CommonDialog::SetDialogTitle, Defaults::DialogTitle);
    list.Add("Flags", &CommonDialog::Flags, &CommonDialog::SetFlags, Defaults::Flags);
    list.Add("CancelError", &CommonDialog::CancelError, &CommonDialog::SetCancelError, Defaults::CancelError);
    list.Add("InitDir", &CommonDialog::InitDir, &CommonDialog::SetInitDir, Defaults::InitDir);
}

} // namespace ui
