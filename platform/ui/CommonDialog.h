#pragma once
// ui::CommonDialog: the common dialog control's file dialogs.
//
// ShowOpen and ShowSave hand a FileRequest (title, filter, index, folder, proposed name, default
// extension, flags) to the current user. When the user chooses a file, FileName becomes the path and
// FileTitle its last part; a name without an extension gets DefaultExt. When the user cancels, FileName
// is left as it was and, with CancelError set, error 32755 ("Cancel was selected.") is raised.
// Settings persist from one use to the next, as on a form's single control.
#include <string>

#include "platform/ui/Control.h"

namespace ui {

// Flags used by the system.
inline constexpr long cdlOFNOverwritePrompt = 0x2;
inline constexpr long cdlOFNHideReadOnly = 0x4;
inline constexpr long cdlOFNPathMustExist = 0x800;
inline constexpr long cdlOFNFileMustExist = 0x1000;

class CommonDialog : public Control {
public:
    CommonDialog(Host* host, std::string name, int index = -1);

    void ShowOpen();
    void ShowSave();

    const std::string& FileName() const;
    void SetFileName(std::string value);
    std::string FileTitle() const;
    const std::string& Filter() const;
    void SetFilter(std::string value);
    int FilterIndex() const;
    void SetFilterIndex(int value);
    const std::string& DefaultExt() const;
    void SetDefaultExt(std::string value);
    const std::string& DialogTitle() const;
    void SetDialogTitle(std::string value);
    long Flags() const;
    void SetFlags(long value);
    bool CancelError() const;
    void SetCancelError(bool value);
    const std::string& InitDir() const;
    void SetInitDir(std::string value);

protected:
    void Describe(PropertyList& list) const override;

private:
    void Run(bool save);
    std::string m_fileName;
    std::string m_filter;
    int m_filterIndex{0};
    std::string m_defaultExt;
    std::string m_dialogTitle;
    long m_flags{0};
    bool m_cancelError{false};
    std::string m_initDir;
};

} // namespace ui
