// The main window's mail build requests: "Watch InBox" and the mail timer's tick.
#include <filesystem>

#include "builder/MailRequests.h"
#include "builder/VBProjectFile.h"
#include "builder/frmBuilder.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/StateScopes.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/Paths.h"
#include "shared/ErrorReport.h"

namespace {

// The build manager as mail requests see it.
class BuilderMailHost : public MailRequestHost {
public:
    explicit BuilderMailHost(frmBuilder& window) : m_window(window) {}

    std::string FindProject(const std::string& path) override {
        if (!m_window.colMembers)
            return {};
        std::error_code ec;
        const auto wanted = std::filesystem::weakly_canonical(win::ToNative(path), ec);
        for (long i = 1; i <= m_window.colMembers->Count(); ++i) {
            const auto& member = m_window.colMembers->Item(vb::Variant(i));
            bool same = false;
            // a member's path that is no path of this machine names no file of the request
            vb::ResumeNext([&] {
                same = std::filesystem::weakly_canonical(win::ToNative(member->path()), ec) == wanted;
            });
            if (same)
                return member->path();
        }
        return {};
    }
    std::string OutputRoot() override { return m_window.msBuildPath; }
    std::string GetVSSLocalPath(const std::string& spec) override { return m_window.GetVSSLocalPath(spec); }
    bool GetLatestVersion(const std::string& project) override { return m_window.GetLatestVersion(project); }
    // The request's get has run before the build (GetLatestVersion), so the flag asks for nothing more.
    bool MakeProject(const std::string& project, const std::string& folder, bool get) override {
        (void)get;
        return m_window.MakeProject(project, folder);
    }
    std::string BuildFailure() override { return m_window.msBuildFailure; }
    std::string LogFile() override {
        std::string log = m_window.msLogFile;
        std::erase(log, '"');
        return log;
    }
    // The build ran into the request's folder, else the current output folder (MakeProject).
    std::string BuiltFile(const std::string& project, const std::string& folder) override {
        const auto& member = m_window.colMembers->Item(vb::Variant(project));
        return CompiledFile(member->path(), folder.empty() ? m_window.msBuildPath : folder);
    }
    void SetStatus(const std::string& text) override { m_window.SetStatus(text); }
    void WriteLog(const std::string& text) override { m_window.WriteLog(text); }

private:
    frmBuilder& m_window;
};

// When watching starts: the requests that a stopped build manager left unanswered.
void AnswerInterrupted(frmBuilder& window, const vb::ObjectRef& application, const vb::ObjectRef& nameSpace,
                       const clsOptions& options) {
    ui::MousePointerScope hourglass(window, ui::vbHourglass);
    BuilderMailHost host(window);
    MailRequests(host, options).AnswerInterrupted(application, nameSpace);
}

} // namespace

void frmBuilder::mnuToolsInBox_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuToolsInBox_Click",
                          {
                              {10, [&] { mnuToolsInBox.SetChecked(!mnuToolsInBox.Checked()); }},
                              {20,
                               [&] {
                                   if (!mnuToolsInBox.Checked())
                                       return true;
                                   moOutlook = com::CreateObject("Outlook.Application.8");
                                   moNameSpace = com::CallByName(moOutlook, "GetNamespace", com::vbMethod,
                                                                 {vb::Variant("MAPI")})
                                                     .Object();
                                   AnswerInterrupted(*this, moOutlook, moNameSpace, *moOptions);
                                   tmrOutlook.SetInterval(moOptions->Interval() * 1000);
                                   tmrOutlook.SetEnabled(true);
                                   return false;
                               }},
                              {30, [&] { tmrOutlook.SetEnabled(false); }},
                          });
}

void frmBuilder::tmrOutlook_Timer() {
    tmrOutlook.SetEnabled(false);
    bool read = false;
    {
        ui::MousePointerScope hourglass(*this, ui::vbHourglass);
        ui::EnabledScope noBuild(mnuFileBuild, false);
        BuilderMailHost host(*this);
        read = MailRequests(host, *moOptions).Tick(moOutlook, moNameSpace);
    }
    if (read)
        tmrOutlook.SetEnabled(true);
    else
        mnuToolsInBox.SetChecked(false); // the folder cannot be read: watching stops
}
