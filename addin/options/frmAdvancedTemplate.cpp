/*
 * Lets the user tick which methods, properties and events of a component in the active project
 * carry a template marker at the end of their declaration. Display fills the tree once per
 * opening. A node click first applies pending ticks when auto-apply is on. It then calls
 * ListMembers, which lists the component's routines and records the component in msComponent.
 * cmdApply_Click writes or removes each row's marker by way of DeclarationEnd and MarkedLine, and
 * always names the current default template.
 */
#include "addin/options/frmAdvancedTemplate.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/Members.h"
#include "platform/vbide/VBE.h"
#include "shared/ErrorReport.h"

namespace {

constexpr const char* kCaption = "By clicking on the check-box next to a function/property in the list-view "
                                 "you can select which functions (or "
                                 "modules) you wish to have the '[name]' template inserted into.";

// Maps a component type to one of the image keys the constructor registers in imlIcons; any type
// not listed gets "unknown".
std::string ImageOf(long type) {
    switch (type) {
    case 1:
        return "module";
    case 2:
        return "class";
    case 3:
    case 5:
        return "form";
    case 6:
        return "MDIform";
    case 7:
        return "property";
    case 8:
        return "user";
    case 9:
        return "userdoc";
    default:
        return "unknown";
    }
}

// Members that are not routines, such as module-level variables, give nullptr, and ListMembers
// gives them no row.
const char* KindOf(long memberType) {
    switch (memberType) {
    case vbide::vbext_mt_Method:
        return "Method";
    case vbide::vbext_mt_Property:
        return "Property";
    case vbide::vbext_mt_Event:
        return "Event";
    default:
        return nullptr;
    }
}

// Throws the object-not-set error when there is no VBE, no active project, no such component or no
// code module, so it never dereferences a missing one.
vbide::CodeModule& ModuleOf(const std::string& component) {
    if (!goVBE || !goVBE->ActiveVBProject())
        throw vb::Error(vb::err::ObjectVariableNotSet);
    auto found = goVBE->ActiveVBProject()->VBComponents()->Item(component);
    if (!found || !found->CodeModule())
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return *found->CodeModule();
}

} // namespace

// The image list gets the "project" key for the root node plus every key ImageOf can return. Apply
// starts disabled and auto-apply starts ticked. Any click, check or mouse-up on the member list
// enables Apply, and only cmdApply_Click disables it again.
frmAdvancedTemplate::frmAdvancedTemplate() : Form("frmAdvancedTemplate", {"Tahoma", 8.25}) {
    SetCaption("Routine Templates");
    SetBorderStyle(ui::vbFixedDialog);
    SetClientSize(7575, 5415);
    auto& rule = divVBProj.Add(0);
    rule.Move(120, 960, 7335, 255);
    rule.SetCaption("");
    lblCaption.Move(120, 120, 7335, 735);
    lblCaption.SetWordWrap(true);
    auto& heading = divVBProj.Add(1);
    heading.Move(120, 1200, 7335, 255);
    heading.SetCaption("Current VB Project");
    for (const char* key :
         {"project", "module", "class", "form", "MDIform", "property", "user", "userdoc", "unknown"})
        imlIcons.GetListImages().Add({}, key, ui::Picture{});
    tvwVBProjects.Move(120, 1560, 2535, 3255);
    tvwVBProjects.SetImageList(&imlIcons);
    tvwVBProjects.SetHideSelection(false);
    lvwMembers.Move(2760, 1560, 4695, 3255);
    lvwMembers.SetView(3);
    lvwMembers.SetFullRowSelect(true);
    lvwMembers.SetIcons(&imlIcons);
    lvwMembers.SetSmallIcons(&imlIcons);
    lvwMembers.GetColumnHeaders().Add({}, {}, "Name", 1935);
    lvwMembers.GetColumnHeaders().Add({}, {}, "Type", 1095);
    lvwMembers.GetColumnHeaders().Add({}, {}, "Template", 1455);
    chkAutoApply.Move(120, 4920, 4215, 255);
    chkAutoApply.SetCaption("Auto-apply changes when select new module.");
    chkAutoApply.SetValue(1);
    cmdApply.Move(4800, 4920, 1215, 375);
    cmdApply.SetCaption("&Apply");
    cmdApply.SetEnabled(false);
    Command1.Move(6240, 4920, 1215, 375);
    Command1.SetCaption("Close");

    tvwVBProjects.NodeClick.Handle(this, &frmAdvancedTemplate::tvwVBProjects_NodeClick);
    lvwMembers.ItemClick.Handle([this](ui::ListItem&) { cmdApply.SetEnabled(true); });
    lvwMembers.ItemCheck.Handle([this](ui::ListItem&) { cmdApply.SetEnabled(true); });
    lvwMembers.MouseUp.Handle([this](int, int, double, double) { cmdApply.SetEnabled(true); });
    cmdApply.Click.Handle(this, &frmAdvancedTemplate::cmdApply_Click);
    Command1.Click.Handle(this, &frmAdvancedTemplate::Command1_Click);
}

long frmAdvancedTemplate::DeclarationEnd(const vbide::CodeModule& Module, long FirstLine) {
    long line = FirstLine;
    while (line < Module.CountOfLines() && vb::Right(vb::RTrim(Module.Line(line)), 1) == "_")
        ++line;
    return line;
}

bool frmAdvancedTemplate::FindMarker(const std::string& Line, std::string& TemplateName) {
    // InStr is 1-based, compares without regard to case here, and gives 0 when the text is absent;
    // the search text lacks MarkerText's leading blank.
    const long at = vb::InStr(1, Line, MarkerSearch, vb::vbTextCompare);
    if (at == 0)
        return false;
    // For "Sub A() ' zkw/Mine", InStr gives 9, so the name starts at index 8 + 6 = 14 and is
    // "Mine". A line without a marker leaves TemplateName as the caller passed it.
    TemplateName = Line.substr(static_cast<std::size_t>(at - 1) + std::string(MarkerSearch).size());
    return true;
}

std::string frmAdvancedTemplate::MarkedLine(const std::string& Line, bool Mark,
                                            const std::string& TemplateName) {
    const long at = vb::InStr(1, Line, MarkerSearch, vb::vbTextCompare);
    // Cuts just before the quote and keeps the blank that MarkerText wrote, so "As Long ' ZKW/Std"
    // becomes "As Long ".
    if (!Mark)
        return at > 1 ? Line.substr(0, static_cast<std::size_t>(at - 1)) : Line;
    if (at == 0)
        return Line + MarkerText + TemplateName;
    // Keeps the text before the existing marker and only renames it, so "As Long ' ZKW/other" with
    // "Std" becomes "As Long ' ZKW/Std"; a line never gains a second marker.
    return Line.substr(0, static_cast<std::size_t>(at - 1)) + MarkerSearch + TemplateName;
}

// The check boxes hold the per-routine choice, and the caption names the engine's current default
// template.
void frmAdvancedTemplate::Form_Load() {
    TamsikCommon::SetListViewCheckBoxes(lvwMembers, true);
    lblCaption.SetCaption(vb::Replace(kCaption, "[name]", EnsureEngine().DefaultTemplate()));
}

void frmAdvancedTemplate::Display() {
    // An open window is only raised, so its tree and its current list are kept.
    if (IsLoaded() && Visible()) {
        ZOrder(0);
        return;
    }
    ErrorReport::RunSteps(": frmAdvancedTemplate.Display",
                          {{10,
                            [&] {
                                if (!goVBE || !goVBE->ActiveVBProject())
                                    throw vb::Error(vb::err::ObjectVariableNotSet);
                                const auto project = goVBE->ActiveVBProject();
                                auto& nodes = tvwVBProjects.GetNodes();
                                nodes.Clear();
                                // Each component node is keyed by the component's name, which is
                                // the key ListMembers receives; the "root" key is skipped on
                                // click.
                                auto& root = nodes.Add({}, {}, "root", project->Name(), "project");
                                for (const auto& component : *project->VBComponents())
                                    nodes.Add("root", ui::tvwChild, component->Name(), component->Name(),
                                              ImageOf(static_cast<long>(component->Type())));
                                root.SetExpanded(true);
                            }},
                           {20, [&] { Show(ui::vbModeless); }}});
}

// Pending ticks belong to msComponent's rows, so they must be applied before ListMembers replaces
// both. With auto-apply off, the ticks are discarded when the list is replaced.
void frmAdvancedTemplate::tvwVBProjects_NodeClick(ui::Node& Node) {
    ErrorReport::RunSteps(": frmAdvancedTemplate.tvwVBProjects_NodeClick",
                          {{10,
                            [&] {
                                if (cmdApply.Enabled() && chkAutoApply.Value() == 1)
                                    cmdApply_Click();
                            }},
                           {20, [&] {
                                if (Node.Key() == "root")
                                    return;
                                ListMembers(Node.Key());
                            }}});
}

// Rows are keyed by member name, and a repeated name is skipped. A row is ticked, and shows the
// template name, when the last line of its declaration holds a marker.
void frmAdvancedTemplate::ListMembers(const std::string& ComponentName) {
    auto& items = lvwMembers.GetListItems();
    items.Clear();
    msComponent = ComponentName;
    auto& module = ModuleOf(ComponentName);
    for (const auto& member : module.Members()) {
        const char* kind = KindOf(member.Type);
        if (!kind || items.Exists(member.Name))
            continue;
        const std::string line(module.Line(DeclarationEnd(module, member.CodeLocation)));
        auto& item = items.Add({}, member.Name, member.Name, "module", "module");
        item.SetSubItems(1, kind);
        std::string templateName;
        if (FindMarker(line, templateName)) {
            item.SetChecked(true);
            item.SetSubItems(2, templateName);
        }
    }
}

// Every ticked row gets the default template as it is now, even a row whose marker named another
// template.
void frmAdvancedTemplate::cmdApply_Click() {
    ErrorReport::RunSteps(": frmAdvancedTemplate.cmdApply_Click",
                          {{10, [&] { SetMousePointer(ui::vbHourglass); }},
                           {20,
                            [&] {
                                if (msComponent.empty())
                                    return;
                                auto& module = ModuleOf(msComponent);
                                const std::string templateName = EnsureEngine().DefaultTemplate();
                                const auto members = module.Members();
                                const auto rows = lvwMembers.GetListItems().Items();
                                for (std::size_t row = 0; row < rows.size(); ++row) {
                                    // The row key is a member name, which finds that member and
                                    // the first line of its declaration.
                                    const long line =
                                        DeclarationEnd(module, members.Item(rows[row]->Key()).CodeLocation);
                                    const std::string text(module.Line(line));
                                    // CheckedItem numbers rows from 1, while rows is indexed from
                                    // 0.
                                    const bool ticked =
                                        TamsikCommon::CheckedItem(lvwMembers, static_cast<long>(row + 1));
                                    const std::string changed = MarkedLine(text, ticked, templateName);
                                    // Lines whose text would not change are not rewritten, so
                                    // applying twice changes nothing.
                                    if (changed != text)
                                        module.ReplaceLine(line, changed);
                                    if (ticked)
                                        rows[row]->SetSubItems(2, templateName);
                                    else
                                        rows[row]->SetSubItems(2, "");
                                }
                            }},
                           {30, [&] {
                                // Disabling Apply marks the list as matching the module.
                                SetMousePointer(ui::vbDefault);
                                cmdApply.SetEnabled(false);
                            }}});
}

void frmAdvancedTemplate::Command1_Click() {
    Unload();
}
