// The test add-in "TamsikTest.Connect": an in-process server with one connection class.
//
// On connection it puts one entry, "Insert Test Comment" (tag "TamsikTest"), at the end of the
// "Project Window Module/Class Folder" context menu, after deleting any left from an earlier run.
// Clicked, it asks "Insert a comment line at the top of <component>?" (Yes/No, title "TamsikTest")
// and on Yes inserts "' Checked by TamsikTest" as line 1 of the selected component's code.
// It leaves its entry in place when disconnected, as an add-in that ended abnormally would, so that
// the environment's keeping of command bars between runs can be seen.
#include "platform/com/Dispatch.h"
#include "platform/com/Server.h"
#include "platform/ui/MsgBox.h"
#include "platform/vbide/AddIn.h"
#include "platform/vbide/CommandBarEvents.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"

#include <memory>

namespace {

constexpr const char* kBar = "Project Window Module/Class Folder";
constexpr const char* kTag = "TamsikTest";
constexpr const char* kComment = "' Checked by TamsikTest";

class Connect : public com::Dispatch, public vbide::IDTExtensibility {
public:
    Connect() {
        DeclareProperty("Connected", [this] { return vb::Variant(m_vbe != nullptr); });
    }

    void OnConnection(std::shared_ptr<vbide::VBE> application, vbide::vbext_ConnectMode, vb::ObjectRef,
                      std::vector<vb::Variant>&) override {
        m_vbe = std::move(application);
        const auto bars = m_vbe->CommandBars();
        while (auto old = bars->FindControl(vbide::msoControlButton, {}, std::string(kTag)))
            old->Delete();
        const auto entry = bars->Item(kBar)->Controls()->Add(vbide::msoControlButton);
        entry->SetBeginGroup(true);
        entry->SetTag(kTag);
        entry->SetCaption("Insert Test Comment");
        m_insert = vbide::CommandBarEvents::For(entry);
        m_insert->OnClick([this](const auto&, bool&, bool&) { InsertComment(); });
    }

    void OnDisconnection(vbide::vbext_DisconnectMode, std::vector<vb::Variant>&) override {
        m_insert.reset();
        m_vbe.reset();
    }

    void OnStartupComplete(std::vector<vb::Variant>&) override {}
    void OnAddInsUpdate(std::vector<vb::Variant>&) override {}

private:
    void InsertComment() {
        const auto component = m_vbe->SelectedVBComponent();
        if (!component || !component->CodeModule()) {
            ui::MsgBox("Select a module or class first.", ui::vbExclamation, "TamsikTest");
            return;
        }
        const int answer = ui::MsgBox("Insert a comment line at the top of " + component->Name() + "?",
                                      ui::vbYesNo + ui::vbQuestion, "TamsikTest");
        if (answer != ui::vbYes)
            return;
        component->CodeModule()->InsertLines(1, kComment);
    }

    std::shared_ptr<vbide::VBE> m_vbe;
    std::shared_ptr<vbide::CommandBarEvents> m_insert;
};

std::vector<com::ServerClass> Classes() {
    return {{com::GUID::Parse("{5E7A1C00-0A00-4000-8000-00000000ADD1}"), "TamsikTest.Connect",
             "TamsikTest add-in", [] { return std::make_shared<Connect>(); }}};
}

} // namespace

TAMSIK_COM_SERVER(Classes)
