/*
 * Collects the settings for turning a VB designer form into an HTML page and hands them to
 * clsASPGenerator. ShowConverter prefills the fields from the designer and shows the dialog
 * modally. The Convert and Close handlers record the choice in mbResult and hide the dialog, which
 * lets the modal Show return. When Convert was chosen, the generator gets the file name, the head
 * from GenerateHeader and the FORM tag from GenerateForm before ConvertForm runs. The outcome, the
 * files written and the problems then go to the shared messages window.
 */
#include "addin/tools/frmASPConverter.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/clsMessages.h"
#include "addin/tools/clsASPGenerator.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBForm.h"
#include "shared/ErrorReport.h"

namespace {
// Line separator used in every generated HTML fragment.
constexpr const char* CrLf = "\r\n";

// Only the content value is escaped; the name is always a literal passed by GenerateHeader.
std::string Meta(const std::string& name, const std::string& value) {
    return "<META name=\"" + name + "\" content=\"" + clsASPGenerator::HtmlEscape(value) + "\">" + CrLf;
}
} // namespace

// Lays out the controls in the form's coordinate units; the layout, captions and defaults are
// fixed here.
frmASPConverter::frmASPConverter() : Form("frmASPConverter", {"Tahoma", 8.25}) {
    SetCaption("Pilvex HTML Form Converter");
    SetBorderStyle(ui::vbFixedDialog);
    SetClientSize(6150, 4500);

    auto& pageSetup = divASP.Add(1);
    pageSetup.Move(120, 120, 5895, 255);
    pageSetup.SetCaption("HTML Page Setup");
    // Each label pairs by index with its top, and the tops match the rows of the text boxes and
    // option buttons; the loop bound of 6 must match both arrays.
    const char* labels[] = {"&Filename", "&Title", "&Keywords", "&Description", "&Method", "&Action"};
    const long labelTops[] = {480, 900, 1320, 1740, 2520, 2940};
    for (int i = 0; i < 6; ++i) {
        auto& label = Label1.Add(i);
        label.Move(240, labelTops[i], 1095, 255);
        label.SetCaption(labels[i]);
    }
    txtFilename.Move(1440, 480, 3375, 285);
    cmdBrowse.Move(4920, 450, 1095, 345);
    cmdBrowse.SetCaption("&Browse..");
    txtTitle.Move(1440, 900, 4575, 285);
    txtKeywords.Move(1440, 1320, 4575, 285);
    txtDescription.Move(1440, 1740, 4575, 285);
    auto& formSetup = divASP.Add(0);
    formSetup.Move(120, 2160, 5895, 255);
    formSetup.SetCaption("Form Setup");
    auto& post = optMethod.Add(1);
    post.Move(1440, 2520, 1095, 255);
    post.SetCaption("POST");
    // POST starts selected, so GenerateForm finds a selected method unless the user picks GET.
    post.SetValue(true);
    auto& get = optMethod.Add(0);
    get.Move(2640, 2520, 1095, 255);
    get.SetCaption("GET");
    txtAction.Move(1440, 2940, 4575, 285);
    txtAction.SetText("--WEBBOT-SELF--");
    auto& rule = divASP.Add(2);
    rule.Move(120, 3420, 5895, 255);
    rule.SetCaption("");
    Image1.Move(120, 3840, 480, 480);
    cmdGo.Move(3480, 3960, 1215, 375);
    cmdGo.SetCaption("Convert");
    // Enter triggers Convert and Esc triggers Close through the Default and Cancel flags.
    cmdGo.SetDefault(true);
    cmdClose.Move(4800, 3960, 1215, 375);
    cmdClose.SetCaption("Close");
    cmdClose.SetCancel(true);

    cmdGo.Click.Handle(this, &frmASPConverter::cmdGo_Click);
    cmdClose.Click.Handle(this, &frmASPConverter::cmdClose_Click);
    cmdBrowse.Click.Handle(this, &frmASPConverter::cmdBrowse_Click);
}

void frmASPConverter::ShowConverter(vbide::VBForm& Designer, clsASPGenerator& generator) {
    std::shared_ptr<vbide::VBComponent> component;
    ErrorReport::RunSteps(
        ": frmASPConverter.ShowConverter",
        {
            {10,
             [&] {
                 // Raising the object-variable error avoids dereferencing a null component in the
                 // later uses of component->Name().
                 component = Designer.Parent();
                 if (!component)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 // A component named frmMain gives "frmMain.html"; the same name seeds the save
                 // dialog so Browse starts from it.
                 txtFilename.SetText(component->Name() + ".html");
                 cdlBrowse.SetFileName(txtFilename.Text());
             }},
            {20, [&] { txtTitle.SetText(vb::CStr(Designer.Properties()->Item("Caption")->Value())); }},
            {30,
             [&] {
                 txtKeywords.SetText("");
                 txtDescription.SetText("");
             }},
            {40,
             [&] {
                 // Cleared before showing, so a dialog dismissed without Convert is read as Close.
                 mbResult = false;
                 ZOrder();
                 // Blocks until cmdGo_Click or cmdClose_Click hides the form.
                 Show(ui::vbModal);
             }},
            {50,
             [&] {
                 if (!mbResult)
                     return;
                 // The filename, header and FORM header must all be set before ConvertForm runs.
                 generator.SetFilename(txtFilename.Text());
                 generator.SetHTMLHeader(GenerateHeader());
                 generator.SetFORMHeader(GenerateForm());
                 auto& messages = EnsureMessages();
                 messages.SetMessageText("Converting your form to HTML..please wait");
                 messages.Show(true);
                 // Zero means success. For example, r = 5 produces "FAILED to convert frmMain (5):
                 // " followed by generator.Failure().
                 const long r = generator.ConvertForm(Designer);
                 if (r != 0)
                     messages.AddStatus("FAILED to convert " + component->Name() + " (" + std::to_string(r) +
                                        "): " + generator.Failure());
                 else
                     messages.AddStatus("Form '" + component->Name() + "' converted OK");
                 // Written files and problems are listed whether the conversion succeeded or
                 // failed.
                 for (const auto& file : generator.Written())
                     messages.AddStatus("Wrote " + file);
                 for (const auto& problem : generator.Problems())
                     messages.AddStatus(problem);
                 messages.SetMessageText("Finished Conversion Process");
                 ui::Screen().SetMousePointer(ui::vbDefault);
             }},
        });
    // Runs after all steps, so the dialog is unloaded whether Convert or Close was chosen.
    Unload();
}

// The title appears both as TITLE and as a META title. The result ends with an opening BODY tag
// and no trailing CrLf.
std::string frmASPConverter::GenerateHeader() const {
    return std::string("<HTML>") + CrLf + "<HEAD>" + CrLf + "<TITLE>" +
           clsASPGenerator::HtmlEscape(txtTitle.Text()) + "</TITLE>" + CrLf + Meta("title", txtTitle.Text()) +
           Meta("keywords", txtKeywords.Text()) + Meta("description", txtDescription.Text()) + "</HEAD>" +
           CrLf + "<BODY>";
}

std::string frmASPConverter::GenerateForm() const {
    std::string method;
    // Index 1 (POST) is checked before 0 (GET), and a later selected option overwrites an earlier
    // one. If neither is selected, method stays empty. With GET chosen the result is <FORM
    // method=GET action="...">.
    for (int index : {1, 0})
        if (optMethod(index).Value())
            method = optMethod(index).Caption();
    return "<FORM method=" + method + " action=\"" + clsASPGenerator::HtmlEscape(txtAction.Text()) + "\">";
}

void frmASPConverter::cmdGo_Click() {
    ErrorReport::RunSteps(": frmASPConverter.cmdGo_Click", {{10, [&] {
                                                                 // Hide rather than Unload, so ShowConverter can
                                                                 // still read the fields after the modal Show
                                                                 // returns.
                                                                 mbResult = true;
                                                                 Hide();
                                                             }}});
}

void frmASPConverter::cmdClose_Click() {
    ErrorReport::RunSteps(": frmASPConverter.cmdClose_Click", {{10, [&] {
                                                                    mbResult = false;
                                                                    Hide();
                                                                }}});
}

void frmASPConverter::cmdBrowse_Click() {
    // Every error is ignored here, a cancelled dialog included.
    vb::ResumeNext([&] {
        cdlBrowse.SetDefaultExt("*.html");
        cdlBrowse.SetDialogTitle("Please select file to save to");
        cdlBrowse.ShowSave();
    });
    cdlBrowse.SetCancelError(true);
    // The filename field is replaced only when the dialog leaves a non-empty name.
    if (!cdlBrowse.FileName().empty())
        txtFilename.SetText(cdlBrowse.FileName());
}
