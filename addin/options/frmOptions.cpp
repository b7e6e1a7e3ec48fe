// frmOptions: the dialog as built (captions, places, built states) and the wiring of its handlers.
#include "addin/options/frmOptions.h"

namespace {

// Tag value written by Label(..., true) and by direct SetTag calls on text boxes, labels and the
// logo; this file only writes it and never reads it.
constexpr const char* kIgnore = "IGNORE";

// One tab of the strip: its caption and tool tip text, both passed unchanged to the tab strip by
// BuildFrame.
struct TabDesign {
    const char* caption;
    const char* toolTip;
};
// Order matters: tab i belongs to picOptions(i), and the Build*Page methods fill pages 0 to 7 in
// this same order, from General Options to About.... Adding a tab means changing a page, a Build
// method and the page count in BuildFrame together.
constexpr TabDesign kTabs[] = {{"General Options", "Program Options"},
                               {"Numbering Options", ""},
                               {"File Options", "File Related Options"},
                               {"Controls Option", "Control & Coding Options"},
                               {"Template Editor", "Edit your code templates"},
                               {"Template Options", "Template Options"},
                               {"Script", "Scripting Options"},
                               {"About...", "About..."}};

// Places a control on a page: its container, place and size.
template <typename C>
C& On(ui::PictureBox& page, C& control, double left, double top, double width, double height) {
    // Sets the page as container before moving the control. Returns the control so that a caption
    // or a different container can be chained; a later SetContainer, as used for controls inside
    // frames, replaces the page.
    control.SetContainer(&page);
    control.Move(left, top, width, height);
    return control;
}

// Sets the caption and, only when ignore is True, the kIgnore tag; boxes labelled without it, such
// as chkNumberBlanks or chkLogger, get no tag here.
void Label(ui::CheckBox& box, const char* caption, bool ignore = false) {
    box.SetCaption(caption);
    if (ignore)
        box.SetTag(kIgnore);
}

} // namespace

// BuildFrame must run first: it creates the tabs and the eight picOptions pages that each
// Build*Page fetches by index.
frmOptions::frmOptions() : Form("frmOptions", {"Tahoma", 8.25}) {
    SetCaption("Pilvex Options");
    SetBorderStyle(ui::vbSizable);
    SetClientSize(8295, 6855);
    BuildFrame();
    BuildGeneralPage();
    BuildNumberingPage();
    BuildFilePage();
    BuildControlsPage();
    BuildTemplateEditorPage();
    BuildTemplateOptionsPage();
    BuildScriptPage();
    BuildAboutPage();
    BuildMenus();
    // WireHandlers runs last because it attaches handlers to controls the Build methods configure
    // and to array elements they add, such as the cmdPrefixItem and cmdBrowse buttons.
    WireHandlers();
}

void frmOptions::BuildFrame() {
    tabOptions.Move(120, 120, 8055, 6015);
    for (const auto& tab : kTabs) {
        auto& added = tabOptions.GetTabs().Add({}, {}, tab.caption);
        added.SetToolTipText(tab.toolTip);
    }
    // Eight pages, one per entry of kTabs. All share the rectangle 240,600 to 8055,6015 (240 +
    // 7815, 600 + 5415), so they lie exactly on top of one another inside the tab strip, which
    // spans 120,120 to 8175,6135.
    for (int page = 0; page < 8; ++page) {
        auto& picture = picOptions.Add(page);
        picture.SetBorderStyle(0);
        picture.Move(240, 600, 7815, 5415);
    }
    // The divider starts at 6200, just below the tab strip's bottom edge at 6135, and the buttons
    // follow at 6360. Close ends at 6840 + 1335 = 8175, flush with the tab strip's right edge.
    divButtons.Move(120, 6200, 8055, 120);
    divButtons.SetCaption("");
    cmdApply.Move(5400, 6360, 1335, 375);
    cmdApply.SetCaption("&Apply");
    // Apply is the default button yet is built disabled; the change handlers wired in WireHandlers
    // enable it through EnableApply.
    cmdApply.SetDefault(true);
    cmdApply.SetEnabled(false);
    cmdCancel.Move(6840, 6360, 1335, 375);
    cmdCancel.SetCaption("&Close");
    // Four entries keyed "templates", "template", "default" and "header", each holding an empty
    // picture, in the list the tree view is given next.
    for (const char* key : {"templates", "template", "default", "header"})
        imlIcons.GetListImages().Add({}, key, ui::Picture{});
    tvwTemplates.SetImageList(&imlIcons);
}

void frmOptions::BuildGeneralPage() {
    auto& page = picOptions(0);
    On(page, fraBodyCode, 120, 120, 7575, 1095);
    On(page, chkBodyText, 240, 360, 4335, 255);
    // On placed the box on the page; this second call moves it into the frame, so the last
    // container set is the one that holds it.
    chkBodyText.SetContainer(&fraBodyCode);
    Label(chkBodyText, "Insert code body start/end tags.", true);
    auto& bodyNote = lblHeading.Add(1);
    // On returns the label, so its container can be switched to the frame in the same statement.
    On(page, bodyNote, 240, 660, 7095, 375).SetContainer(&fraBodyCode);
    bodyNote.SetWordWrap(true);
    bodyNote.SetCaption(
        "If the following option is not set then you MAY NOT be able to REMOVE the error "
        "coding from your code since we cannot keep track of what code we added at the start.");
    On(page, chkAutoSave, 240, 1440, 1575, 255);
    Label(chkAutoSave, "Auto-Save every", true);
    On(page, txtAutoSave, 1860, 1410, 375, 285);
    // Starts at 10 and accepts at most two characters, so nothing above 99 can be typed.
    txtAutoSave.SetText("10");
    txtAutoSave.SetMaxLength(2);
    txtAutoSave.SetTag(kIgnore);
    On(page, lblAutosave, 2340, 1440, 855, 255);
    lblAutosave.SetCaption("minutes.");
    lblAutosave.SetTag(kIgnore);
    On(page, chkConfirmSave, 3600, 1440, 3015, 255);
    Label(chkConfirmSave, "Confirm before saving.", true);
    // Sits on the same row as chkAutoSave (top 1440) and starts disabled.
    chkConfirmSave.SetEnabled(false);
    On(page, chkIgnoreExisting, 240, 1920, 4335, 255);
    Label(chkIgnoreExisting, "Overwrite existing error handler.", true);
    On(page, chkReplaceBodyHandlers, 600, 2220, 4335, 255);
    Label(chkReplaceBodyHandlers, "Replace any error handling in code body.", true);
    // Indented to 600 under chkIgnoreExisting, which sits at 240, and built disabled.
    chkReplaceBodyHandlers.SetEnabled(false);
    On(page, chkMakeExes, 240, 2640, 4335, 255);
    Label(chkMakeExes, "Build project after processing.", true);
    On(page, chkCommentBlock, 240, 3000, 4335, 255);
    Label(chkCommentBlock, "Insert Header AFTER comment block.", true);
    On(page, chkAutoExit, 240, 3360, 4935, 255);
    Label(chkAutoExit, "Automatically exit FN before insert footer code.", true);
    On(page, chkIgnoreSmall, 240, 3720, 2055, 255);
    Label(chkIgnoreSmall, "Ignore Small Functions", true);
    // The row reads "(less than", txtSmallFN, "lines)". The labels sit 30 lower than the box (3750
    // against 3720), and all three start disabled.
    On(page, lblIgnore, 2340, 3750, 855, 255).SetCaption("(less than");
    lblIgnore.SetTag(kIgnore);
    lblIgnore.SetEnabled(false);
    On(page, txtSmallFN, 3240, 3720, 375, 285);
    txtSmallFN.SetText("1");
    txtSmallFN.SetMaxLength(2);
    txtSmallFN.SetTag(kIgnore);
    txtSmallFN.SetEnabled(false);
    On(page, lblIgnore2, 3720, 3750, 615, 255).SetCaption("lines)");
    lblIgnore2.SetTag(kIgnore);
    lblIgnore2.SetEnabled(false);
    On(page, chkDisableSplash, 240, 4200, 4335, 255);
    Label(chkDisableSplash, "Disable Splash-Screen", true);
}

void frmOptions::BuildNumberingPage() {
    auto& page = picOptions(1);
    // Adds one heading to the lblHeading array, which every page shares. The index must be unused
    // on all pages (0, 1, 2, 4, 5, 7, 8 and 10 to 16 are taken). Each heading spans the page width
    // 7575 at left 120 with word wrap on.
    auto heading = [&](int index, double top, double height, const char* caption) {
        auto& label = lblHeading.Add(index);
        On(page, label, 120, top, 7575, height).SetCaption(caption);
        label.SetWordWrap(true);
    };
    heading(7, 120, 495,
            "Pilvex gives you a number of options with which you can control how and if line numbers are to "
            "be inserted into your code.");
    On(page, chkLineNumbers, 240, 720, 4335, 255);
    Label(chkLineNumbers, "Insert Line Numbers in each routine.", true);
    // Checked at build, like chkResetNumbers and chkNumberDim below; 1 is the checked value, as
    // the chkPropertyCopy handler tests.
    chkLineNumbers.SetValue(1);
    heading(
        2, 1080, 675,
        "In order to effectivley trace errors in your programs it is recommended that you number each line "
        "so that you may make use of the Error.ERL property to find out EXACTLY which line the error "
        "occured on. ");
    // Index 2 labels the start row; indices 0 and 1 go before and after txtIncrement on the
    // increment row.
    On(page, lblIncrement.Add(2), 600, 1860, 1815, 255).SetCaption("Start numbering at no.");
    On(page, txtStartLine, 2460, 1830, 495, 285);
    // Both number boxes start at 1 and take up to three characters, so 999 is the largest value
    // that fits.
    txtStartLine.SetText("1");
    txtStartLine.SetMaxLength(3);
    On(page, lblIncrement.Add(0), 600, 2220, 1815, 255).SetCaption("Increment number by");
    On(page, txtIncrement, 2460, 2190, 495, 285);
    txtIncrement.SetText("1");
    txtIncrement.SetMaxLength(3);
    On(page, lblIncrement.Add(1), 3060, 2220, 1215, 255).SetCaption("on each line.");
    // Only the increment row (labels 0 and 1 and its box) starts disabled; the start-number row
    // stays enabled.
    for (int index : {0, 1})
        lblIncrement(index).SetEnabled(false);
    txtIncrement.SetEnabled(false);
    On(page, chkResetNumbers, 600, 2640, 4335, 255);
    Label(chkResetNumbers, "Reset numbers at start of procedure.", true);
    chkResetNumbers.SetValue(1);
    On(page, chkNumberDim, 600, 2940, 4335, 255);
    Label(chkNumberDim, "Put line numbers on DIM statements too.", true);
    chkNumberDim.SetValue(1);
    On(page, chkNumberBlanks, 600, 3240, 4335, 255);
    Label(chkNumberBlanks, "Number blank lines in methods too.");
    On(page, chkNumberComments, 600, 3540, 4335, 255);
    Label(chkNumberComments, "Number comment lines also.");
    heading(0, 3960, 255, "Line Numbers followed by");
    // Narrowed from the lambda's 7575 to 2055, so the label ends at 2175, before the list at 2280.
    lblHeading(0).SetWidth(2055);
    On(page, cboDelimiter, 2280, 3930, 2055, 315);
    cboDelimiter.SetStyle(2);
    cboDelimiter.SetTag(kIgnore);
    // The entries' list positions follow this order: colon first, tab second, space third.
    for (const char* entry : {": (colon)", "<tab>", "<space>"})
        cboDelimiter.AddItem(entry);
    // This explanation of the delimiter list sits below it, at 4440.
    heading(
        8, 4440, 675,
        "By default, Pilvex will insert a ':' (colon) character after each line number, however you do have "
        "the option of inserting another character after the line number from the list below.");
}

void frmOptions::BuildFilePage() {
    auto& page = picOptions(2);
    On(page, divFile, 120, 120, 7575, 255);
    divFile.SetCaption("File Options");
    On(page, chkBuilder, 240, 480, 4335, 255);
    Label(chkBuilder, "Prompt to use Plindor when making binary.");
    On(page, chkBackup, 240, 840, 4335, 255);
    Label(chkBackup, "Backup files before saving.", true);
    On(page, lblBackup, 600, 1170, 1215, 255).SetCaption("File Extension:");
    lblBackup.SetTag(kIgnore);
    On(page, txtBackup, 1860, 1140, 615, 285);
    // The extension box starts at BAK and holds three characters at most; its lost-focus handler,
    // txtBackup_LostFocus, is wired in WireHandlers.
    txtBackup.SetText("BAK");
    txtBackup.SetMaxLength(3);
    txtBackup.SetTag(kIgnore);
    On(page, lblBackupDir, 600, 1530, 1215, 255).SetCaption("Destination:");
    lblBackupDir.SetTag(kIgnore);
    On(page, txtBackupDir, 1860, 1500, 4815, 285);
    txtBackupDir.SetTag(kIgnore);
    On(page, cmdBackupDir, 6780, 1500, 375, 285).SetCaption("..");
    // The whole backup row (extension, destination and its browse button) starts disabled.
    // chkBackup is among the boxes whose dependent controls are handled one by one in
    // WireHandlers.
    for (ui::Control* control : std::initializer_list<ui::Control*>{&lblBackup, &txtBackup, &lblBackupDir,
                                                                    &txtBackupDir, &cmdBackupDir})
        control->SetEnabled(false);
    On(page, fraSourceSafe, 120, 1980, 7575, 1695).SetCaption("Source-Safe Integration");
    // Moved into the source-control frame, like the comment label and the comment box below it.
    On(page, chkCheckOut, 120, 240, 4335, 255).SetContainer(&fraSourceSafe);
    Label(chkCheckOut, "Check Out Files from Source-Safe");
    auto& commentLabel = lblHeading.Add(5);
    On(page, commentLabel, 120, 600, 4335, 255).SetContainer(&fraSourceSafe);
    commentLabel.SetCaption("Apply the following source-safe comment");
    On(page, txtVSSComment, 120, 870, 7335, 705).SetContainer(&fraSourceSafe);
    txtVSSComment.SetMultiLine(true);
    txtVSSComment.SetText("Checked out by Pilvex\r\n");
    txtVSSComment.SetTag(kIgnore);
    On(page, chkSkipReadOnly, 240, 3840, 4335, 255);
    Label(chkSkipReadOnly, "Skip Read-Only Files", true);
    auto& readOnlyNote = lblHeading.Add(4);
    On(page, readOnlyNote, 960, 4200, 6735, 855);
    readOnlyNote.SetWordWrap(true);
    readOnlyNote.SetCaption(
        "If Pilvex encounters a read-only file you can skip the file. Otherwise Pilvex will set "
        "the file to writable and then insert the error-handler. If a file is under "
        "source-control then Pilvex can also \"check-out\" these files for you.");
    // Image index 0 sits left of the read-only note, which starts at 960; no picture is set here.
    On(page, imgOptions.Add(0), 240, 4200, 480, 480);
}

void frmOptions::BuildControlsPage() {
    auto& page = picOptions(3);
    On(page, divControls, 120, 120, 7575, 255);
    divControls.SetCaption("Controls Options");
    auto& renameNote = lblHeading.Add(13);
    On(page, renameNote, 120, 420, 7575, 495);
    renameNote.SetWordWrap(true);
    renameNote.SetCaption(
        "To make sure that your code moves around with you when you rename a control, it might be "
        "a good idea to let Pilvex automatically rename your code to match your new control "
        "name.");
    On(page, chkAutoRename, 240, 960, 5415, 255);
    Label(chkAutoRename, "Automatically rename code for controls that user renames.", true);
    // Placed on exactly the same rectangle as chkAutoRename and then hidden, so only the rename
    // box shows; it is still wired to enable Apply.
    On(page, chkDelCode, 240, 960, 5415, 255);
    Label(chkDelCode, "Remove code for deleted controls.", true);
    chkDelCode.SetVisible(false);
    On(page, chkPropertyCopy, 240, 1320, 4335, 255);
    Label(chkPropertyCopy, "Enabled \"Property Copier\"", true);
    On(page, cmdCopyCustom, 4680, 1290, 1335, 315).SetCaption("customise...");
    // Built disabled; the chkPropertyCopy handler in WireHandlers enables it whenever that box is
    // checked.
    cmdCopyCustom.SetEnabled(false);
    On(page, divPrefix, 120, 1800, 7575, 255);
    divPrefix.SetCaption("Control Prefix Options");
    auto& prefixNote = lblHeading.Add(10);
    On(page, prefixNote, 120, 2100, 7575, 675);
    prefixNote.SetWordWrap(true);
    prefixNote.SetCaption(
        "In order to enforce coding standards you may wish for controls to be prefixed when they "
        "are added to a form. Pilvex lets you specify what prefix to add to what type of control. "
        "(You may need to close then open your form to activate this feature)");
    On(page, chkPrefix, 240, 2820, 5415, 255);
    Label(chkPrefix, "Automatically prefix new controls with the following prefixes.", true);
    On(page, lvwPrefix, 240, 3180, 4335, 2055);
    lvwPrefix.SetView(3);
    lvwPrefix.SetFullRowSelect(true);
    lvwPrefix.SetHideSelection(false);
    lvwPrefix.SetLabelEdit(ui::lvwManual);
    // The two columns, 2400 + 1800 = 4200 wide, fit within the list's width of 4335.
    lvwPrefix.GetColumnHeaders().Add({}, {}, "Control Type", 2400);
    lvwPrefix.GetColumnHeaders().Add({}, {}, "Prefix", 1800);
    On(page, lblHeading.Add(11), 4680, 3180, 1695, 255).SetCaption("Control Type");
    On(page, txtControlName, 4680, 3420, 1695, 285);
    On(page, lblHeading.Add(12), 4680, 3780, 1695, 255).SetCaption("Prefix");
    On(page, txtPrefix, 4680, 4020, 1695, 285);
    // Array indices 0 and 1 are what cmdPrefixItem_Click receives to tell Add from Remove.
    On(page, cmdPrefixItem.Add(0), 6480, 3420, 1095, 315).SetCaption("&Add");
    On(page, cmdPrefixItem.Add(1), 6480, 3840, 1095, 315).SetCaption("&Remove");
}

void frmOptions::BuildTemplateEditorPage() {
    auto& page = picOptions(4);
    On(page, tvwTemplates, 120, 120, 2055, 5175);
    // Label edits start only from code, not from a click on a node; tvwTemplates_AfterLabelEdit
    // receives the new name.
    tvwTemplates.SetLabelEdit(ui::tvwManual);
    tvwTemplates.SetHideSelection(false);
    On(page, divHeader, 2280, 120, 5415, 255);
    divHeader.SetCaption("Header");
    On(page, txtBlockStart, 2280, 2280, 5385, 330);
    // The tag boxes and all three template editors use the same fixed-pitch Courier New font.
    txtBlockStart.SetFont({"Courier New", 8.25});
    txtBlockStart.SetText(" ---------- Code Body Starts ----------");
    On(page, divFooter, 2280, 2760, 5415, 255);
    divFooter.SetCaption("Footer");
    On(page, txtBlockEnd, 2280, 3000, 5385, 330);
    txtBlockEnd.SetFont({"Courier New", 8.25});
    txtBlockEnd.SetText(" ---------- Code Body Ends ----------");
    On(page, rtfFooter, 2280, 3480, 5415, 1815);
    rtfFooter.SetFont({"Courier New", 8.25});
    // Made last on the page so that it lies in front of the tag boxes and the footer editor, which
    // the comment header stretches it over.
    On(page, rtfHeader, 2280, 360, 5415, 1815);
    rtfHeader.SetFont({"Courier New", 8.25});
    rtfHeader.ZOrder(0);
    // All six start hidden, matching mbEditingShown = False in Form_Load. EditingControls acts
    // only when its argument differs from the last call, so the flag must stay in step with this
    // state.
    for (ui::Control* control : std::initializer_list<ui::Control*>{&rtfHeader, &rtfFooter, &txtBlockStart,
                                                                    &txtBlockEnd, &divHeader, &divFooter})
        control->SetVisible(false);
}

void frmOptions::BuildTemplateOptionsPage() {
    auto& page = picOptions(5);
    On(page, lblTemplatePath, 120, 1230, 1455, 255).SetCaption("&Templates Path:");
    On(page, txtTemplatePath, 1680, 1200, 4695, 285);
    On(page, cmdBrowse.Add(0), 6480, 1200, 1095, 285).SetCaption("&Browse");
    On(page, lblEditorPath, 120, 1710, 1455, 255).SetCaption("&External Editor:");
    On(page, txtEditorPath, 1680, 1680, 4695, 285);
    On(page, cmdBrowse.Add(1), 6480, 1680, 1095, 285).SetCaption("&Browse");
    On(page, Divider1, 120, 2400, 7575, 255);
    Divider1.SetCaption("Insert Options");
    On(page, chkLogger, 1680, 2640, 4335, 195);
    Label(chkLogger, "Log EVERY action in the routine by running this code.");
    On(page, rtfLogger, 1680, 2880, 5895, 1215);
    rtfLogger.SetFont({"Courier New", 8.25});
    // Built disabled; chkLogger is wired to chkLogger_Click in WireHandlers.
    rtfLogger.SetEnabled(false);
    On(page, lblInsertOpts, 120, 4470, 1455, 255).SetCaption("Insert Error-Handler into :");
    On(page, cboInsertOpts, 1680, 4440, 4695, 315);
    cboInsertOpts.SetStyle(2);
    for (const char* entry :
         {"ALL Code.", "Subs Only.", "Functions Only.", "Properties Only.", "Specified Events.", "Scripted!"})
        cboInsertOpts.AddItem(entry);
    On(page, cmdAdvanced, 6600, 4440, 1095, 285).SetCaption("&Advanced..");
    // Built disabled, as is cmdCopyCustom on the controls page.
    cmdAdvanced.SetEnabled(false);
    On(page, lblEventType, 1680, 4800, 1455, 255).SetCaption("Event Types:");
    lblEventType.SetVisible(false);
    On(page, cboEventType, 1680, 5040, 4695, 315);
    cboEventType.SetStyle(0);
    cboEventType.SetVisible(false);
}

void frmOptions::BuildScriptPage() {
    auto& page = picOptions(6);
    auto& intro = lblHeading.Add(14);
    On(page, intro, 120, 120, 7575, 495);
    intro.SetWordWrap(true);
    intro.SetCaption(
        "Using the Pilvex scripting engine, you can setup scripts which will determine how templates are "
        "inserted into your code whilst Pilvex is running. Please see the documentation for more "
        "info.");
    On(page, lblHeading.Add(15), 120, 750, 1215, 255).SetCaption("Active Script :");
    On(page, cboScripts, 1380, 720, 4935, 315);
    cboScripts.SetStyle(0);
    On(page, cmdNewScript, 6480, 720, 1095, 315).SetCaption("&New");
    On(page, lblHeading.Add(16), 120, 1140, 1215, 255).SetCaption("Script Editor");
    On(page, rtfScript, 120, 1380, 7455, 3435);
    rtfScript.SetFont({"Courier New", 8.25});
    rtfScript.SetText("Function Process(ProcCode)\r\n");
    On(page, cmdValidate, 5040, 4920, 1215, 375).SetCaption("&Validate");
    On(page, cmdSaveScript, 6360, 4920, 1215, 375).SetCaption("&Save");
    cmdSaveScript.SetCancel(true);
    cmdSaveScript.SetEnabled(false);
}

void frmOptions::BuildAboutPage() {
    auto& page = picOptions(7);
    On(page, imgLogo, 240, 240, 1935, 1935);
    imgLogo.SetTag(kIgnore);
    On(page, lblVersion, 2400, 480, 3015, 255);
    On(page, lblDescription, 2400, 840, 5175, 495);
    lblDescription.SetWordWrap(true);
    On(page, lblEmail, 2400, 1560, 3015, 255).SetCaption("support@tamsik.example");
    // Both links share one fore colour, and lblEmail_DblClick and lblURL_DblClick, wired below,
    // handle double-clicks on them. lblVersion and lblDescription get no caption here.
    lblEmail.SetForeColor(0xFF0000);
    On(page, lblURL, 2400, 1920, 3015, 255).SetCaption("http://www.tamsik.example/");
    lblURL.SetForeColor(0xFF0000);
}

void frmOptions::BuildMenus() {
    mnuTemplates.SetCaption("TemplateMenu");
    mnuTemplateAdd.SetCaption("&Add New Template");
    mnuTemplateRename.SetCaption("&Rename Template");
    mnuTemplateSep.SetCaption("-");
    mnuTemplateDelete.SetCaption("&Delete Template");
    mnuTemplateSep1.SetCaption("-");
    mnuTemplateDefault.SetCaption("Set as D&efault");
    mnuEdit.SetCaption("Edit Menu");
    mnuEditCut.SetCaption("Cu&t");
    mnuEditCut.SetShortcut("Ctrl+X");
    mnuEditCopy.SetCaption("&Copy");
    mnuEditCopy.SetShortcut("Ctrl+C");
    mnuEditPaste.SetCaption("Paste");
    mnuEditPaste.SetShortcut("Ctrl+V");
    mnuEditSep1.SetCaption("-");
    mnuEditSave.SetCaption("Save Now..");
    mnuEditLaunchEditor.SetCaption("Launch Editor");
    mnuEditStep2.SetCaption("-");
    mnuEditUpdate.SetCaption("Update all project templates");
    mnuEditUpdate.SetShortcut("Ctrl+U");
}

void frmOptions::WireHandlers() {
    tabOptions.Click.Handle(this, &frmOptions::tabOptions_Click);
    cmdApply.Click.Handle(this, &frmOptions::cmdApply_Click);
    cmdCancel.Click.Handle(this, &frmOptions::cmdCancel_Click);
    lblEmail.DblClick.Handle(this, &frmOptions::lblEmail_DblClick);
    lblURL.DblClick.Handle(this, &frmOptions::lblURL_DblClick);

    // Check boxes with dependent controls; the rest, the lists and the key handlers only enable Apply.
    chkAutoSave.Click.Handle(this, &frmOptions::chkAutoSave_Click);
    chkBackup.Click.Handle(this, &frmOptions::chkBackup_Click);
    chkCheckOut.Click.Handle(this, &frmOptions::chkCheckOut_Click);
    chkIgnoreExisting.Click.Handle(this, &frmOptions::chkIgnoreExisting_Click);
    chkIgnoreSmall.Click.Handle(this, &frmOptions::chkIgnoreSmall_Click);
    chkLineNumbers.Click.Handle(this, &frmOptions::chkLineNumbers_Click);
    chkLogger.Click.Handle(this, &frmOptions::chkLogger_Click);
    for (ui::CheckBox* box :
         {&chkAutoExit, &chkBodyText, &chkBuilder, &chkCommentBlock, &chkConfirmSave, &chkDisableSplash,
          &chkMakeExes, &chkNumberDim, &chkReplaceBodyHandlers, &chkResetNumbers, &chkSkipReadOnly,
          &chkNumberBlanks, &chkNumberComments, &chkAutoRename, &chkPrefix, &chkDelCode, &chkPropertyCopy})
        box->Click.Handle([this] { EnableApply(); });
    // A second handler on this box keeps cmdCopyCustom in step. Checking gives Value() 1 and
    // enables the button; unchecking gives 0 and disables it. It also calls EnableApply.
    chkPropertyCopy.Click.Handle([this] {
        cmdCopyCustom.SetEnabled(chkPropertyCopy.Value() == 1);
        EnableApply();
    });
    cboDelimiter.Click.Handle([this] { EnableApply(); });
    // KeyDown fires for every key, arrows and Shift included, so these boxes enable Apply even on
    // keys that change nothing. The boxes below use KeyPress, which fires only for keys that yield
    // a character.
    for (ui::TextBox* box : {&txtAutoSave, &txtBackupDir, &txtIncrement, &txtSmallFN, &txtStartLine,
                             &txtVSSComment, &txtBlockStart, &txtTemplatePath, &txtEditorPath})
        box->KeyDown.Handle([this](int&, int) { EnableApply(); });
    for (ui::TextBox* box : {&txtBackup, &txtControlName, &txtPrefix, &txtBlockEnd})
        box->KeyPress.Handle([this](int&) { EnableApply(); });
    cmdBackupDir.Click.Handle(this, &frmOptions::cmdBackupDir_Click);
    txtBackup.LostFocus.Handle(this, &frmOptions::txtBackup_LostFocus);

    // One lambda per button captures the button by reference and reads its Index at click time, so
    // 0 reaches cmdPrefixItem_Click as Add and 1 as Remove.
    cmdPrefixItem.OnEach([this](ui::CommandButton& button) {
        button.Click.Handle([this, &button] { cmdPrefixItem_Click(button.Index()); });
    });
    lvwPrefix.ItemClick.Handle(this, &frmOptions::lvwPrefix_ItemClick);
    lvwPrefix.KeyDown.Handle(this, &frmOptions::lvwPrefix_KeyDown);

    // Same pattern here: index 0 is the template folder's Browse and index 1 the external
    // editor's, matching the rows built on page 5.
    cmdBrowse.OnEach([this](ui::CommandButton& button) {
        button.Click.Handle([this, &button] { cmdBrowse_Click(button.Index()); });
    });
    txtTemplatePath.LostFocus.Handle(this, &frmOptions::txtTemplatePath_LostFocus);
    cboInsertOpts.Click.Handle(this, &frmOptions::cboInsertOpts_Click);
    cboEventType.Click.Handle(this, &frmOptions::cboEventType_Click);
    // Besides its Click handler, any key in the event field also enables Apply.
    cboEventType.KeyDown.Handle([this](int&, int) { EnableApply(); });
    cmdAdvanced.Click.Handle(this, &frmOptions::cmdAdvanced_Click);
    cmdCopyCustom.Click.Handle(this, &frmOptions::cmdCopyCustom_Click);
    rtfLogger.KeyDown.Handle(this, &frmOptions::rtfLogger_KeyDown);

    cboScripts.Click.Handle(this, &frmOptions::cboScripts_Click);
    cmdNewScript.Click.Handle(this, &frmOptions::cmdNewScript_Click);
    cmdSaveScript.Click.Handle(this, &frmOptions::cmdSaveScript_Click);
    cmdValidate.Click.Handle(this, &frmOptions::cmdValidate_Click);
    rtfScript.KeyDown.Handle(this, &frmOptions::rtfScript_KeyDown);
    rtfScript.KeyPress.Handle(this, &frmOptions::rtfScript_KeyPress);

    tvwTemplates.NodeClick.Handle(this, &frmOptions::tvwTemplates_NodeClick);
    tvwTemplates.MouseDown.Handle(this, &frmOptions::tvwTemplates_MouseDown);
    tvwTemplates.AfterLabelEdit.Handle(this, &frmOptions::tvwTemplates_AfterLabelEdit);
    mnuTemplateAdd.Click.Handle(this, &frmOptions::mnuTemplateAdd_Click);
    mnuTemplateRename.Click.Handle(this, &frmOptions::mnuTemplateRename_Click);
    mnuTemplateDelete.Click.Handle(this, &frmOptions::mnuTemplateDelete_Click);
    mnuTemplateDefault.Click.Handle(this, &frmOptions::mnuTemplateDefault_Click);
    // Both editors share one mouse handler, told apart by the editor reference and the tag text
    // "Header" or "Footer"; only the button is passed on.
    rtfHeader.MouseDown.Handle(
        [this](int button, int, double, double) { EditorMouseDown(rtfHeader, "Header", button); });
    rtfFooter.MouseDown.Handle(
        [this](int button, int, double, double) { EditorMouseDown(rtfFooter, "Footer", button); });
    // keyCode is passed by reference, so EditorKeyDown may change the key that the editor
    // receives.
    rtfHeader.KeyDown.Handle([this](int& keyCode, int) { EditorKeyDown(rtfHeader, keyCode); });
    rtfFooter.KeyDown.Handle([this](int& keyCode, int) { EditorKeyDown(rtfFooter, keyCode); });
    // A typed character counts as a change as much as the key that typed it.
    rtfHeader.KeyPress.Handle([this](int&) { MarkTemplateChanged(); });
    rtfFooter.KeyPress.Handle([this](int&) { MarkTemplateChanged(); });
    // Leaving an editor recolours it, with Script always False here.
    rtfHeader.LostFocus.Handle([this] { Highlight(rtfHeader, false); });
    rtfFooter.LostFocus.Handle([this] { Highlight(rtfFooter, false); });
    mnuEditCut.Click.Handle(this, &frmOptions::mnuEditCut_Click);
    mnuEditCopy.Click.Handle(this, &frmOptions::mnuEditCopy_Click);
    mnuEditPaste.Click.Handle(this, &frmOptions::mnuEditPaste_Click);
    mnuEditSave.Click.Handle(this, &frmOptions::mnuEditSave_Click);
    mnuEditLaunchEditor.Click.Handle(this, &frmOptions::mnuEditLaunchEditor_Click);
    mnuEditUpdate.Click.Handle(this, &frmOptions::mnuEditUpdate_Click);
    // Both tag boxes share BlockTag_LostFocus. Typing in them is counted separately: txtBlockStart
    // through KeyDown and txtBlockEnd through KeyPress.
    txtBlockStart.LostFocus.Handle([this] { BlockTag_LostFocus(txtBlockStart); });
    txtBlockEnd.LostFocus.Handle([this] { BlockTag_LostFocus(txtBlockEnd); });
}

void frmOptions::Form_Load() {
    // A new load starts from the controls as built: the editors hidden, nothing chosen.
    mbEditingShown = false;
    // Cleared so that unsaved-text state from an earlier load does not carry over.
    mbTemplateChanged = false;
    msInsertInto.clear();
    // The two menus serve only as pop-ups, so their top-level entries stay hidden.
    mnuEdit.SetVisible(false);
    mnuTemplates.SetVisible(false);
}
