#pragma once
// ui::CommonDialog: the common dialog control's file dialogs.
//
// ShowOpen and ShowSave hand a FileRequest (title, filter, index, folder, proposed name, default
// extension, flags) to the current user. When the user chooses a file, FileName becomes the path and
// FileTitle its last part; a name without an extension gets DefaultExt's extension (DefaultExt may be
// given as "svb", ".svb" or "*.svb"; one with a wildcard adds nothing). When the user cancels, FileName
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
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr const char* FileName = "";
        static constexpr const char* Filter = "";
        static constexpr int FilterIndex = 0;
        static constexpr const char* DefaultExt = "";
        static constexpr const char* DialogTitle = "";
        static constexpr long Flags = 0;
        static constexpr bool CancelError = false;
        static constexpr const char* InitDir = "";
    };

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
    std::string m_fileName{Defaults::FileName};
    std::string m_filter{Defaults::Filter};
    int m_filterIndex{Defaults::FilterIndex};
    std::string m_defaultExt{Defaults::DefaultExt};
    std::string m_dialogTitle{Defaults::DialogTitle};
    long m_flags{Defaults::Flags};
    bool m_cancelError{Defaults::CancelError};
    std::string m_initDir{Defaults::InitDir};
};

} // namespace ui
