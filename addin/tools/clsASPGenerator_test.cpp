// The form-to-HTML converter: the table layout, the element of each control class, the script block
// made from the form's code, the dialog, and the example form's page checked by an HTML parser and
// by the VBScript interpreter.
#include "addin/tools/clsASPGenerator.h"
#include "addin/tools/frmASPConverter.h"

#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/frmMessage.h"
#include "platform/script/ScriptControl.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/vbide/VBProject.h"
#include "shared/RegistryTools.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <filesystem>
#include <functional>

namespace {

using engine_test::Read;
using engine_test::Write;

// A control of a fixture form, placed in pixels (the file holds twips).
struct Ctl {
    // Written after Begin as the control's class; the converter chooses each control's element
    // from it, as EachClassHasItsElement shows.
    std::string progId;
    std::string name;
    // In pixels; FormFile multiplies each by 15 to get the twips the file holds. A negative width
    // leaves out all four position lines, so the control has no Top, Left or Width unless extra
    // supplies some.
    long left, top, width, height;
    // Written as it stands before the control's End, so each line must carry its own indentation
    // and CR LF.
    std::string extra = {}; // further property lines, as in a form file
};

// Joins code lines with CR LF, the separator of a form file, and ends the last one with it too, so
// the text can follow Option Explicit directly.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// Builds the text of frmTest.frm: the form's header, formLines (extra form properties such as
// ScaleMode) after its client size, one Begin…End block per control in the given order, then the
// attributes and the code.
std::string FormFile(const std::vector<Ctl>& controls, const std::string& code,
                     const std::string& formLines = {}) {
    std::string text = "VERSION 5.00\r\nBegin VB.Form frmTest \r\n   Caption         =   \"Test\"\r\n"
                       "   ClientHeight    =   6000\r\n   ClientWidth     =   9000\r\n" +
                       formLines;
    for (const auto& c : controls) {
        text += "   Begin " + c.progId + " " + c.name + " \r\n";
        // Controls given a negative width get no geometry at all; the Timer, Menu and Line of
        // ControlsWithoutAPlaceOnThePageArePassedOver are written this way.
        if (c.width >= 0) {
            // 15 twips per pixel: a control at left 10 is written as Left = 150, and the
            // converter, reading in pixels, gets 10 back.
            text += "      Height          =   " + std::to_string(c.height * 15) + "\r\n";
            text += "      Left            =   " + std::to_string(c.left * 15) + "\r\n";
            text += "      Top             =   " + std::to_string(c.top * 15) + "\r\n";
            text += "      Width           =   " + std::to_string(c.width * 15) + "\r\n";
        }
        text += c.extra + "   End\r\n";
    }
    // Option Explicit is always the first code line, so the code passed in starts on the line
    // after it.
    text += "End\r\nAttribute VB_Name = \"frmTest\"\r\nOption Explicit\r\n" + code;
    return text;
}

class ConverterTest : public engine_test::EngineTest {
protected:
    // A VBE exists from the start, so tests that load their own project (the example form) can
    // call AddFromFile without Open.
    ConverterTest() { vbe = vbide::VBE::Create(); }

    // Opens a project holding one form made of the controls and code.
    vbide::VBForm& Open(const std::vector<Ctl>& controls, const std::string& code = {},
                        const std::string& formLines = {}) {
        // The files go into C:\Web, the folder Convert writes the page into, so pictures saved
        // beside the page and a .frx the form reads share one folder.
        Write(machine.DriveC() / "Web" / "frmTest.frm", FormFile(controls, code, formLines));
        Write(machine.DriveC() / "Web" / "Test.vbp", "Type=Exe\r\nForm=frmTest.frm\r\nName=\"Test\"\r\n");
        // A fresh VBE for each Open, so a test that opens several forms in turn never finds the
        // previous project active.
        vbe = vbide::VBE::Create();
        vbe->VBProjects()->AddFromFile("C:\\Web\\Test.vbp");
        // Kept so that tests can save the form or reach its code module after the conversion.
        component = vbe->ActiveVBProject()->VBComponents()->Item("frmTest");
        return *component->Designer();
    }

    // Converts into C:\Web\page.html and answers the page.
    std::string Convert(vbide::VBForm& form) {
        // Fixed headers keep each page's start the same, so Body and Script can cut out the parts
        // after them.
        generator.SetHTMLHeader("<HTML><BODY>");
        generator.SetFORMHeader("<FORM method=POST action=\"x\">");
        // EXPECT_EQ does not stop the test, so a failed conversion still reads whatever page
        // exists and the failure shows both.
        EXPECT_EQ(generator.ConvertForm(form, std::string("C:\\Web\\page.html")), 0);
        return Read(machine.DriveC() / "Web" / "page.html");
    }

    // The layout part of a page: from the FORM tag to "</FORM>".
    static std::string Body(const std::string& page) {
        auto start = page.find("<FORM");
        auto end = page.find("</FORM>");
        // end + 7 keeps "</FORM>" itself, seven characters, so checks can see what stands just
        // before it.
        return page.substr(start, end + 7 - start);
    }

    std::shared_ptr<vbide::VBE> vbe;
    std::shared_ptr<vbide::VBComponent> component;
    // One generator per test: successive conversions within a test share its state, which
    // ABadPagePathWritesNothingAndTheNextConversionStartsAFreshTable relies on.
    clsASPGenerator generator;
};

// The width attribute of each TD, in page order; with one cell per control this lists each
// control's gap from its left neighbour.
std::vector<std::string> CellWidths(const std::string& page) {
    std::vector<std::string> widths;
    const std::string cell = "<TD width=\"";
    for (auto p = page.find(cell); p != std::string::npos; p = page.find(cell, p + 1)) {
        const auto start = p + cell.size();
        widths.push_back(page.substr(start, page.find('"', start) - start));
    }
    return widths;
}

// Counts overlapping occurrences too, because each search resumes one character after the last
// match rather than after its end.
long Count(const std::string& text, const std::string& what) {
    long n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

TEST_F(ConverterTest, ControlsOfOneTopShareARowOrderedByLeftThenWidth) {
    // Two rows: top 10 holds cmdA, cmdB and cmdC, given out of order; top 40 holds cmdD and cmdE.
    auto& form = Open({
        {"VB.CommandButton", "cmdC", 250, 10, 30, 20},
        {"VB.CommandButton", "cmdA", 10, 10, 100, 20},
        {"VB.CommandButton", "cmdB", 150, 10, 50, 20},
        {"VB.CommandButton", "cmdD", 0, 40, 50, 20},
        {"VB.CommandButton", "cmdE", 40, 40, 20, 20}, // begins before cmdD's right edge
    });
    const std::string body = Body(Convert(form));
    // Each width is the gap from the left neighbour's right edge: cmdA 10 − 0 = 10, cmdB 150 − (10
    // + 100) = 40, cmdC 250 − (150 + 50) = 50; the second row restarts at the form's edge, so cmdD
    // gets 0 and cmdE 40 − (0 + 50) = −10, written negative as it is.
    EXPECT_EQ(CellWidths(body), (std::vector<std::string>{"10", "40", "50", "0", "-10"}));
    EXPECT_LT(body.find("cmdA"), body.find("cmdB"));
    EXPECT_LT(body.find("cmdB"), body.find("cmdC"));
    // One table per row, and each one closed.
    EXPECT_EQ(Count(body, "<TABLE"), 2);
    EXPECT_EQ(Count(body, "</TABLE>"), 2);
    const std::string open = "<TABLE WIDTH=\"100%\" border=0>\r\n\t<TR>\r\n";
    const std::string close = "\t</TR>\r\n</TABLE>\r\n";
    // The first table follows the FORM header's line directly, and a cell is three lines: the TD,
    // the element indented by three tabs, the closing TD.
    EXPECT_NE(body.find("\">\r\n" + open +
                        "\t\t<TD width=\"10\" align=right>\r\n\t\t\t<input type=button "
                        "value=\"cmdA\" name=\"cmdA\">\r\n\t\t</TD>\r\n"),
              std::string::npos)
        << body;
    // Rows are separate tables: the first row's last cell is followed by its table's close and
    // then the next table's open.
    EXPECT_NE(body.find("</TD>\r\n" + close + open + "\t\t<TD width=\"0\""), std::string::npos) << body;
    // The last table is closed right before "</FORM>", so nothing is left open.
    EXPECT_NE(body.find("</TD>\r\n" + close + "</FORM>"), std::string::npos) << body;
}

TEST_F(ConverterTest, ATwipsFormIsLaidOutInPixelsAndLeftUnchanged) {
    auto& form = Open({{"VB.TextBox", "txtA", 20, 8, 100, 21, "      MaxLength       =   5\r\n"}});
    // Saving once before the conversion puts the file into the IDE's own format, so the comparison
    // below is between two files from the same writer.
    component->SaveAs("C:\\Web\\frmTest.frm");
    const std::string before = Read(machine.DriveC() / "Web" / "frmTest.frm");
    const std::string body = Body(Convert(form));
    // 20 pixels although the form's ScaleMode is twips, where Left would read 300.
    EXPECT_EQ(CellWidths(body), std::vector<std::string>{"20"});
    // The form's ScaleMode, switched to pixels for the reading, is back at 1 (twips).
    EXPECT_EQ(vb::CLng(form.Properties()->Item("ScaleMode")->Value()), 1);
    component->SaveAs("C:\\Web\\frmTest.frm");
    // The second save matches the first byte for byte, so every position and property came back as
    // it was.
    EXPECT_EQ(Read(machine.DriveC() / "Web" / "frmTest.frm"), before);
}

TEST_F(ConverterTest, AFormInAUserScaleConverts) {
    // A user scale of 100 units across the form: ScaleMode 0 still converts, since the reading is
    // done in pixels.
    auto& form = Open({{"VB.CommandButton", "cmdA", 10, 10, 100, 20}}, {},
                      "   ScaleMode       =   0  'User\r\n   ScaleWidth      =   100\r\n");
    EXPECT_NE(Convert(form).find("name=\"cmdA\""), std::string::npos);
}

TEST_F(ConverterTest, ControlsWithoutAPlaceOnThePageArePassedOver) {
    auto& form = Open({
        {"VB.Timer", "tmrA", 1, 1, -1, 0,
         "      Interval        =   10\r\n      Left = 15\r\n      Top = 15\r\n"},
        {"VB.Menu", "mnuFile", 0, 0, -1, 0, "      Caption         =   \"&File\"\r\n"},
        {"VB.Line", "linA", 0, 0, -1, 0, "      X1 = 0\r\n      X2 = 100\r\n"},
        {"VB.CommandButton", "cmdA", 10, 10, 100, 20},
    });
    const std::string body = Body(Convert(form));
    // Only cmdA gets a cell, so none of the other three added a gap or a row.
    EXPECT_EQ(CellWidths(body), std::vector<std::string>{"10"});
    EXPECT_EQ(body.find("tmrA"), std::string::npos);
    EXPECT_EQ(body.find("mnuFile"), std::string::npos);
}

TEST_F(ConverterTest, EachClassHasItsElement) {
    struct Case {
        const char* what;
        Ctl control;
        const char* element;
    };
    // Each case is a form holding that one control. A TextBox with no MaxLength gets size=0, while
    // a PasswordChar box takes MaxLength 8 as its size; a CommandButton becomes submit when its
    // Caption holds "Submit" or it is Default, but case counts, so "submit" stays a button; a
    // Caption of "Reset" makes it reset.
    const Case cases[] = {
        {"multi-line text box",
         {"VB.TextBox", "txtA", 0, 0, 10, 10, "      MultiLine = -1  'True\r\n"},
         "<textarea rows=3 name=\"txtA\" cols=20></textarea>"},
        {"password box",
         {"VB.TextBox", "txtA", 0, 0, 10, 10, "      PasswordChar = \"*\"\r\n      MaxLength = 8\r\n"},
         "<input type=password name=\"txtA\" size=8>"},
        {"text box", {"VB.TextBox", "txtA", 0, 0, 10, 10}, "<input type=text name=\"txtA\" size=0>"},
        {"empty list", {"VB.ListBox", "lstA", 0, 0, 10, 10}, "<SELECT size=1 name=\"lstA\"></SELECT>"},
        {"submit by caption",
         {"VB.CommandButton", "cmdA", 0, 0, 10, 10, "      Caption = \"Send: Submit now\"\r\n"},
         "<input type=submit value=\"cmdA\" name=\"cmdA\">"},
        {"submit by default",
         {"VB.CommandButton", "cmdA", 0, 0, 10, 10, "      Default = -1  'True\r\n"},
         "<input type=submit value=\"cmdA\" name=\"cmdA\">"},
        {"reset",
         {"VB.CommandButton", "cmdA", 0, 0, 10, 10, "      Caption = \"Reset\"\r\n"},
         "<input type=reset value=\"cmdA\" name=\"cmdA\">"},
        {"lower-case submit",
         {"VB.CommandButton", "cmdA", 0, 0, 10, 10, "      Caption = \"submit\"\r\n"},
         "<input type=button value=\"cmdA\" name=\"cmdA\">"},
        {"grayed check box",
         {"VB.CheckBox", "chkA", 0, 0, 10, 10, "      Value = 2  'Grayed\r\n"},
         "<input type=checkbox name=\"chkA\" value=ON>"},
        {"clear check box",
         {"VB.CheckBox", "chkA", 0, 0, 10, 10},
         "<input type=checkbox name=\"chkA\" value=OFF>"},
        {"selected option",
         {"VB.OptionButton", "optA", 0, 0, 10, 10, "      Value = -1  'True\r\n"},
         "<input type=radio value=\"optA\" checked name=\"optA\">"},
        {"option",
         {"VB.OptionButton", "optA", 0, 0, 10, 10},
         "<input type=radio value=\"optA\"  name=\"optA\">"},
        {"picture box without picture",
         {"VB.PictureBox", "picA", 0, 0, 33, 21},
         "<input border=0 src=\"C:\\Web\\picA.gif\" width=33 height=21 type=image>"},
        {"label",
         {"VB.Label", "lblA", 0, 0, 10, 10, "      Caption = \"Name <& \"\"nick\"\">\"\r\n"},
         "<FONT Face=\"MS Sans Serif\">Name &lt;&amp; &quot;nick&quot;&gt;</FONT>"},
        {"unregistered class",
         {"VB.Frame", "fraA", 0, 0, 40, 30},
         "<object classid=\"clsid:\" id=\"fraA\" width=40 height=30></object>"},
    };
    // A grayed check box (Value 2) is ON like a checked one; an option without Value leaves two
    // blanks where "checked" would stand; a PictureBox with no picture still becomes an image
    // input whose src is the file beside the page. Each element must stand alone on its line with
    // a cell's three-tab indent.
    for (const auto& c : cases) {
        auto& form = Open({c.control});
        EXPECT_NE(Convert(form).find(std::string("\t\t\t") + c.element + "\r\n"), std::string::npos)
            << c.what;
    }
}

TEST_F(ConverterTest, AnotherClassNamesItsRegisteredClassId) {
    // The registry holds the class's CLSID in braces; the expected classid carries it without
    // them.
    RegistryTools::subSetRegistryValue("HKEY_CLASSES_ROOT\\MSComctlLib.ListViewCtrl.2\\Clsid", "",
                                       "{BDD1F04B-858B-11D1-B16A-00C0F0283628}");
    // A class outside VB, so its element is an <object> whose classid comes from that registry
    // entry, sized in pixels as 200 by 100.
    auto& form = Open({{"MSComctlLib.ListViewCtrl.2", "lvwA", 0, 0, 200, 100}});
    EXPECT_NE(Convert(form).find("<object classid=\"clsid:BDD1F04B-858B-11D1-B16A-00C0F0283628\" id=\"lvwA\" "
                                 "width=200 height=100></object>"),
              std::string::npos);
}

TEST_F(ConverterTest, ABadPagePathWritesNothingAndTheNextConversionStartsAFreshTable) {
    Write(machine.DriveC() / "Web" / "logo.bin", "x");
    auto& form = Open({{"VB.CommandButton", "cmdA", 10, 10, 100, 20}});
    // 76 is the number of the missing-folder error; the conversion stops before writing anything.
    EXPECT_EQ(generator.ConvertForm(form, std::string("C:\\Missing\\page.html")), 76);
    // The folder is not created either, since the target is checked before anything, pictures
    // included, is saved.
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC() / "Missing"));
    const std::string page = Convert(form);
    // A second conversion with the same generator begins its first row with a fresh table right
    // after the FORM header, so no table state of the failed run carries over.
    EXPECT_NE(page.find("\">\r\n<TABLE WIDTH="), std::string::npos) << page;
}

// Script block

class ScriptBlockTest : public ConverterTest {
protected:
    std::string Script(const std::vector<Ctl>& controls, const std::string& code) {
        const std::string page = Convert(Open(controls, code));
        // Everything from the opening SCRIPT tag to the end of the page, so checks can also see
        // the closing tags after the block.
        return page.substr(page.find("<SCRIPT"));
    }
};

TEST_F(ScriptBlockTest, HandlersBecomePageEventsAndOtherProceduresKeepTheirNames) {
    // One procedure of each kind: control handlers, form events, a general Sub with typed Dims and
    // a counted Next, one whose name only looks like a handler, a Property and a module-level
    // variable.
    const std::string script = Script(
        {{"VB.TextBox", "txtA", 0, 0, 10, 10}, {"VB.CommandButton", "cmdA", 0, 20, 10, 10}},
        Lines({
            "Private Sub txtA_MouseMove(Button As Integer, Shift As Integer, X As Single, Y As Single)",
            "    txtA.Text = X",
            "End Sub",
            "Private Sub cmdA_Click()",
            "    MsgBox \"a\"",
            "End Sub",
            "Private Sub Form_Load()",
            "End Sub",
            "Private Sub Form_Click()",
            "    MsgBox \"never\"",
            "End Sub",
            "Private Sub Form_Resize()",
            "    Dim i As Integer, s As String",
            "End Sub",
            "Private Sub Helper()",
            "    Dim n",
            "    For n = 1 To 2",
            "    Next n",
            "End Sub",
            "Private Sub Helper_Key()",
            "End Sub",
            "Public Property Get Total() As Long",
            "End Property",
            "Private mlCount As Long",
        }));
    // MouseMove maps to the page's OnMouseOver; the parameter list is dropped and a blank line
    // stands between the Sub line and the body.
    EXPECT_NE(script.find("\r\nSub txtA_OnMouseOver\r\n\r\n    txtA.Text = X\r\nEnd Sub\r\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("\r\nSub cmdA_Click\r\n\r\n    MsgBox \"a\"\r\nEnd Sub\r\n"), std::string::npos);
    // Form_Load becomes Window_OnLoad; its empty body leaves two blank lines between Sub and End
    // Sub.
    EXPECT_NE(script.find("\r\nSub Window_OnLoad\r\n\r\n\r\nEnd Sub\r\n"), std::string::npos) << script;
    // Form_Click is not carried over at all.
    EXPECT_EQ(script.find("never"), std::string::npos);
    // Form_Resize gets no page event and is kept under its own name; each As gets "' " before it,
    // so the types become comment text that VBScript skips.
    EXPECT_NE(script.find("\r\nSub Form_Resize\r\n\r\n    Dim i ' As Integer, s ' As String\r\nEnd Sub\r\n"),
              std::string::npos)
        << script;
    // Next n keeps only Next, with the counter after an apostrophe.
    EXPECT_NE(script.find("    Next ' n\r\n"), std::string::npos) << script;
    // Helper_Key is not written, nor are the Property, the module variable, or any key handler.
    EXPECT_EQ(script.find("Helper_Key"), std::string::npos);
    EXPECT_EQ(script.find("Total"), std::string::npos);
    EXPECT_EQ(script.find("mlCount"), std::string::npos);
    EXPECT_EQ(script.find("_OnKeyDown"), std::string::npos);
    // The block is the page's last part, closed and followed by the BODY and HTML end tags.
    EXPECT_TRUE(script.ends_with("\r\n</SCRIPT>\r\n</BODY>\r\n</HTML>\r\n")) << script;
}

TEST_F(ScriptBlockTest, EachSubIsWrittenOnce) {
    // cmdA is a control array of two members with one shared handler; cmd_B has an underscore in
    // its name, so its handler's name splits in more than one place.
    const std::string script = Script({{"VB.CommandButton", "cmdA", 0, 0, 10, 10, "      Index = 0\r\n"},
                                       {"VB.CommandButton", "cmdA", 20, 0, 10, 10, "      Index = 1\r\n"},
                                       {"VB.CommandButton", "cmd_B", 40, 0, 10, 10}},
                                      Lines({"Private Sub cmdA_Click(Index As Integer)", "End Sub",
                                             "Private Sub cmd_B_Click()", "End Sub"}));
    // Each name appears once, though two controls, or two readings of the name, lead to it.
    EXPECT_EQ(Count(script, "Sub cmdA_Click\r\n"), 1) << script;
    EXPECT_EQ(Count(script, "Sub cmd_B_Click\r\n"), 1) << script;
}

TEST_F(ScriptBlockTest, AHandlerThatBothPartsCouldTakeGoesIntoTheFirst) {
    // txt_Comment_Click is the control's click handler, and its suffix "_Comment_Click" is not an
    // event's, so the general procedures' part would take it too.
    const std::string script = Script({{"VB.CommandButton", "txt_Comment", 0, 0, 10, 10}},
                                      Lines({"Private Sub Helper()", "End Sub", "Private Sub Form_Load()",
                                             "End Sub", "Private Sub txt_Comment_Click()", "End Sub"}));
    EXPECT_EQ(Count(script, "Sub txt_Comment_Click\r\n"), 1) << script;
    // Once, and in the first part: before Window_OnLoad, which in turn precedes the general
    // procedure Helper.
    EXPECT_LT(script.find("Sub txt_Comment_Click\r\n"), script.find("Sub Window_OnLoad\r\n")) << script;
    EXPECT_LT(script.find("Sub Window_OnLoad\r\n"), script.find("Sub Helper\r\n")) << script;
}

TEST(GuardScriptMarkup, MarkupInLiteralsIsSplitAndInCommentsBroken) {
    struct Case {
        const char* code;
        const char* guarded;
    };
    // A literal with an end tag is split after its "<" into a parenthesized join, once for each
    // markup spot; doubled quotes stay doubled; in a comment, quoted text included, a blank
    // follows each "<"; an apostrophe inside a literal starts no comment; "<" before a blank, a
    // digit or a start tag is left alone; each line is guarded on its own.
    const Case cases[] = {
        {"s = \"a</SCRIPT>b\"", "s = (\"a<\" & \"/SCRIPT>b\")"},
        {"s = \"</b><!-- x\" & t", "s = (\"<\" & \"/b><\" & \"!-- x\") & t"},
        {"s = \"say \"\"</script>\"\"\"", "s = (\"say \"\"<\" & \"/script>\"\"\")"},
        {"' ends </script> and \"<!--\"", "' ends < /script> and \"< !--\""},
        {"x = \"'\" & \"</i>\" ' </i>", "x = \"'\" & (\"<\" & \"/i>\") ' < /i>"},
        {"If a < b Then s = \"a <b> c </ d <1\"", "If a < b Then s = \"a <b> c </ d <1\""},
        {"s = \"</x\"\r\n\r\nt = \"</y\"", "s = (\"<\" & \"/x\")\r\n\r\nt = (\"<\" & \"/y\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsASPGenerator::GuardScriptMarkup(c.code), c.guarded) << c.code;
}

TEST_F(ScriptBlockTest, BodiesAreTheLinesBetweenTheDeclarationAndItsEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> code;
        const char* sub;
    };
    // Only blanks before End Sub still end a body, however many; the continued declaration's
    // second line is not body; "end sub" is written back as End Sub; an empty body leaves two
    // blank lines; a Function is written as a Sub, with As Long dropped along with the signature
    // and each As in its body commented.
    const Case cases[] = {
        {"deep indentation",
         {"Sub A()", "            x = 1", "            End Sub"},
         "Sub A\r\n\r\n            x = 1\r\nEnd Sub"},
        {"continued declaration",
         {"Sub A(ByVal s As String, _", "      ByVal t As String)", "    x = 1", "End Sub"},
         "Sub A\r\n\r\n    x = 1\r\nEnd Sub"},
        {"lower-case end", {"Sub A()", "    x = 1", "end sub"}, "Sub A\r\n\r\n    x = 1\r\nEnd Sub"},
        {"end right after the declaration", {"Sub A()", "End Sub"}, "Sub A\r\n\r\n\r\nEnd Sub"},
        {"several As on a line",
         {"Function A() As Long", "    Dim a As Long, b As Long, c As String", "End Function"},
         "Sub A\r\n\r\n    Dim a ' As Long, b ' As Long, c ' As String\r\nEnd Sub"},
    };
    for (const auto& c : cases) {
        // No controls, so every procedure here is general and lands in the script under its own
        // name.
        const std::string script = Script({}, Lines(c.code));
        EXPECT_NE(script.find(std::string("\r\n") + c.sub + "\r\n"), std::string::npos) << c.what << "\n"
                                                                                        << script;
    }
}

TEST_F(ScriptBlockTest, ATabIndentedEndDoesNotEndTheBody) {
    // Open is called to load the project; only its code module is used below.
    auto& form = Open({}, Lines({"Sub A()", "    x = 1", "\tEnd Sub", "Sub B()", "End Sub"}));
    auto& module = *component->CodeModule();
    // The tab-indented End Sub counts as body, so A's body runs on through Sub B's declaration and
    // stops at the next End Sub, which it leaves out; lines are joined by CR LF with none after
    // the last.
    EXPECT_EQ(clsASPGenerator::RemoveInvalidVBScript("A", module), "    x = 1\r\n\tEnd Sub\r\nSub B()");
    (void)form;
}

TEST(MatchFirstToken, TokenFirstOnTheLineAndStandingAlone) {
    struct Case {
        const char* line;
        const char* token;
        bool expected;
    };
    // The token must come first after blanks only, match without regard to case, and be followed
    // by nothing, blanks or a comment; a tab before it, a longer word, or a statement before a
    // colon makes it no match.
    const Case cases[] = {
        {"End Sub", "End Sub", true},         {"    end sub", "End Sub", true},
        {"End Sub ' done", "End Sub", true},  {"End Subs", "End Sub", false},
        {"x = 1: End Sub", "End Sub", false}, {"\tEnd Sub", "End Sub", false},
        {"End Sub   ", "End Sub", true},      {"Exit Sub", "End Sub", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsASPGenerator::MatchFirstToken(c.line, c.token), c.expected) << c.line;
    // IsEndProc takes an indented End Property as a procedure's end but not End If.
    EXPECT_TRUE(clsASPGenerator::IsEndProc("  End Property"));
    EXPECT_FALSE(clsASPGenerator::IsEndProc("  End If"));
}

// The dialog

TEST_F(ConverterTest, TheDialogConvertsWithTheUsersChoices) {
    auto& form = Open({{"VB.CommandButton", "cmdA", 10, 10, 100, 20}});
    ui::TestUser user;
    // The user's steps are queued before the dialog shows; ShowConverter below plays them when the
    // dialog opens.
    user.ExpectDialog("frmASPConverter")
        .Do<frmASPConverter>([](frmASPConverter& dialog) {
            // The defaults come from the form: the file name is its name plus .html, the title its
            // Caption.
            EXPECT_EQ(dialog.txtFilename.Text(), "frmTest.html");
            EXPECT_EQ(dialog.txtTitle.Text(), "Test");
            dialog.txtFilename.SetText("C:\\Web\\out.html");
            // A quote in the title and an ampersand in the keywords show that the dialog escapes
            // the header it builds.
            dialog.txtTitle.SetText("Say \"hi\"");
            dialog.txtKeywords.SetText("a&b");
            dialog.txtAction.SetText("");
            // Option 0 is GET; the empty action stays empty in the FORM tag.
            dialog.optMethod(0).SetValue(true);
        })
        .Click("cmdGo");
    ui::Default<frmASPConverter>().ShowConverter(form, generator);
    const std::string page = Read(machine.DriveC() / "Web" / "out.html");
    // The dialog's header: the escaped title in TITLE and its META, the escaped keywords, an empty
    // description, then the FORM header with GET.
    EXPECT_TRUE(page.starts_with("<HTML>\r\n<HEAD>\r\n<TITLE>Say &quot;hi&quot;</TITLE>\r\n"
                                 "<META name=\"title\" content=\"Say &quot;hi&quot;\">\r\n"
                                 "<META name=\"keywords\" content=\"a&amp;b\">\r\n"
                                 "<META name=\"description\" content=\"\">\r\n</HEAD>\r\n<BODY>\r\n"
                                 "<FORM method=GET action=\"\">\r\n"))
        << page;
    auto& status = clsMessages::Window().lbStatus;
    // One line for the form and one for each written file, here only the page.
    ASSERT_EQ(status.ListCount(), 2);
    EXPECT_EQ(status.List(0), "Form 'frmTest' converted OK");
    EXPECT_EQ(status.List(1), "Wrote C:\\Web\\out.html");
    EXPECT_EQ(goMessages->MessageText(), "Finished Conversion Process");
    // Go unloads the dialog once the conversion is done.
    EXPECT_FALSE(ui::Default<frmASPConverter>().IsLoaded());
}

TEST_F(ConverterTest, CloseWritesNothingAndTheNextUseStartsFromTheDesign) {
    auto& form = Open({{"VB.CommandButton", "cmdA", 10, 10, 100, 20}});
    // Set beforehand, to show that closing the dialog leaves the generator's file name as it was.
    generator.SetFilename("C:\\Web\\kept.html");
    ui::TestUser user;
    // The first showing changes method and action, then is closed with the close box, discarding
    // both.
    user.ExpectDialog("frmASPConverter")
        .Do<frmASPConverter>([](frmASPConverter& dialog) {
            dialog.optMethod(0).SetValue(true);
            dialog.txtAction.SetText("a");
        })
        .CloseBox();
    user.ExpectDialog("frmASPConverter")
        .Do<frmASPConverter>([](frmASPConverter& dialog) {
            // The second showing starts again from the design's defaults, POST and the
            // "--WEBBOT-SELF--" action, not from the closed dialog's choices.
            EXPECT_EQ(dialog.GenerateForm(), "<FORM method=POST action=\"--WEBBOT-SELF--\">");
        })
        .Click("cmdClose");
    ui::Default<frmASPConverter>().ShowConverter(form, generator);
    ui::Default<frmASPConverter>().ShowConverter(form, generator);
    EXPECT_EQ(generator.Filename(), "C:\\Web\\kept.html");
    // Neither showing converted, so nothing exists under the default file name.
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC() / "Web" / "frmTest.html"));
}

TEST_F(ConverterTest, BrowseCancelledPutsTheDialogsFileNameBack) {
    auto& form = Open({{"VB.CommandButton", "cmdA", 10, 10, 100, 20}});
    ui::TestUser user;
    // Browse is pressed after a name was typed; cancelling the file dialog must put back the
    // dialog's own name, not the typed one.
    user.ExpectDialog("frmASPConverter")
        .Do<frmASPConverter>([](frmASPConverter& dialog) { dialog.txtFilename.SetText("typed.html"); })
        .Click("cmdBrowse")
        .Do<frmASPConverter>(
            [](frmASPConverter& dialog) { EXPECT_EQ(dialog.txtFilename.Text(), "frmTest.html"); })
        .Click("cmdClose");
    // Queued separately, this expectation answers the Browse click with Cancel.
    user.ExpectFile().Cancel();
    ui::Default<frmASPConverter>().ShowConverter(form, generator);
}

// The converter writes into the page's folder only, even for a control whose name holds a path (a
// form file can no longer bring one in; this is the second line of defence).
TEST_F(ConverterTest, APictureWhoseNameLeavesThePagesFolderIsNotSaved) {
    std::filesystem::create_directories(machine.DriveC() / "WebForm");
    // The example project goes one folder deeper, into Site, so names leading one or two levels up
    // still land inside C:.
    std::filesystem::copy(std::filesystem::path(TAMSIK_EXAMPLES_DIR) / "vb6" / "WebForm",
                          machine.DriveC() / "WebForm" / "Site");
    vbe->VBProjects()->AddFromFile("C:\\WebForm\\Site\\WebForm.vbp");
    auto& form = *vbe->ActiveVBProject()->VBComponents()->Item("frmOrder")->Designer();
    // The name is set on the control's node directly, the only way a name holding a path reaches
    // the converter here.
    const auto& node = form.VBControls()->Item("picLogo")->Node();
    // Each name, with the file its picture would become if saved unchecked: two lead up out of the
    // page's folder, one down into a subfolder, one is absolute.
    const struct {
        const char* name;
        std::filesystem::path outside;
    } cases[] = {
        {"..\\..\\pwn", machine.DriveC() / "pwn.gif"},
        {"../pwn", machine.DriveC() / "WebForm" / "pwn.gif"},
        {"Sub\\pwn", machine.DriveC() / "WebForm" / "Site" / "Sub" / "pwn.gif"},
        {"C:\\pwn", machine.DriveC() / "pwn.gif"},
    };
    // The subfolder exists, so the name leading into it would be written if only a missing folder
    // stopped it.
    std::filesystem::create_directory(machine.DriveC() / "WebForm" / "Site" / "Sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node->name = c.name;
        // The conversion still succeeds and writes its page; only the picture is refused.
        EXPECT_EQ(generator.ConvertForm(form, std::string("C:\\WebForm\\Site\\page.html")), 0);
        EXPECT_FALSE(std::filesystem::exists(c.outside));
        EXPECT_TRUE(std::filesystem::exists(machine.DriveC() / "WebForm" / "Site" / "page.html"));
        ASSERT_EQ(generator.Problems().size(), 1u);
        // The problem line names the control, the path its picture would take and the page's
        // folder.
        EXPECT_EQ(generator.Problems()[0], "Picture of '" + std::string(c.name) +
                                               "' was not saved: 'C:\\WebForm\\Site\\" + c.name +
                                               ".gif' lies outside the page's folder 'C:\\WebForm\\Site'");
        // Written holds the page alone, with no picture.
        EXPECT_EQ(generator.Written(), std::vector<std::string>{"C:\\WebForm\\Site\\page.html"});
    }
    node->name = "picLogo";
    // With its own name back, picLogo's picture is saved beside the page and no problem line is
    // left.
    EXPECT_EQ(generator.ConvertForm(form, std::string("C:\\WebForm\\Site\\page.html")), 0);
    EXPECT_TRUE(generator.Problems().empty());
    EXPECT_TRUE(std::filesystem::exists(machine.DriveC() / "WebForm" / "Site" / "picLogo.gif"));
}

// The members of a control array share a name: each saves its picture in a file of its own, named
// with its index, and its image shows that file; a control that is no array keeps its name.
TEST_F(ConverterTest, EachPictureOfAControlArrayHasAFileOfItsOwn) {
    // The expected outputs show the picture at offset 0 reading GIFa and the one at offset 8
    // reading GIFb; the length 16 is passed because the text holds zero bytes, at which a C string
    // would end.
    Write(machine.DriveC() / "Web" / "frmTest.frx", std::string("\x04\0\0\0GIFa\x04\0\0\0GIFb", 16));
    const std::string first = "      Picture = \"frmTest.frx\":0000\r\n";
    const std::string second = "      Picture = \"frmTest.frx\":0008\r\n";
    // picLogo is an array of two with different pictures; imgStamp is no array and shares the
    // second picture.
    auto& form = Open({{"VB.PictureBox", "picLogo", 0, 0, 20, 20, "      Index = 0\r\n" + first},
                       {"VB.PictureBox", "picLogo", 30, 0, 20, 20, "      Index = 1\r\n" + second},
                       {"VB.Image", "imgStamp", 60, 0, 20, 20, second}});
    const std::string page = Convert(form);
    const struct {
        const char* file;
        const char* bytes;
    } pictures[] = {{"picLogo(0).gif", "GIFa"}, {"picLogo(1).gif", "GIFb"}, {"imgStamp.gif", "GIFb"}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        EXPECT_EQ(Read(machine.DriveC() / "Web" / picture.file), picture.bytes);
        // Each image's src names its own file, exactly once.
        EXPECT_EQ(Count(page, std::string("src=\"C:\\Web\\") + picture.file + "\""), 1);
    }
    // No file under the array's plain name, which both members would otherwise have written to.
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC() / "Web" / "picLogo.gif"));
    // Pictures in the order their controls were laid out, then the page last.
    EXPECT_EQ(generator.Written(),
              (std::vector<std::string>{"C:\\Web\\picLogo(0).gif", "C:\\Web\\picLogo(1).gif",
                                        "C:\\Web\\imgStamp.gif", "C:\\Web\\page.html"}));
    EXPECT_TRUE(generator.Problems().empty());
}

// The example form

std::vector<std::string> HtmlErrors(const std::string& page) {
    std::vector<std::string> errors;
    // libxml2's error handler is process-wide: each error is collected with its line, and the
    // handler is cleared before returning so a later parse never writes into a vector that is
    // gone.
    xmlSetStructuredErrorFunc(&errors, [](void* context, xmlErrorPtr error) {
        static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(error->line) + ": " +
                                                                   error->message);
    });
    // Parsed as windows-1252 without network access; the HTML parser recovers from bad markup, so
    // the errors it reports, not the tree, show whether the page is well formed.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "windows-1252",
                                    HTML_PARSE_NONET);
    if (doc)
        xmlFreeDoc(doc);
    else
        errors.push_back("no document");
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return errors;
}

// The text of the page's first SCRIPT element, as an HTML parser reads it.
std::string ParsedScript(const std::string& page) {
    // Errors and warnings are silenced because only the tree is wanted.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "windows-1252",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    std::string text;
    // A stack of sibling chains: each popped chain is walked, and each node's children are pushed
    // as a new chain, until a script element turns up.
    std::vector<xmlNodePtr> open{xmlDocGetRootElement(doc)};
    while (!open.empty() && text.empty()) {
        xmlNodePtr node = open.back();
        open.pop_back();
        for (; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "script") == 0) {
                xmlChar* content = xmlNodeGetContent(node);
                // The element's whole text, which ends wherever the HTML parser ended the block.
                text = reinterpret_cast<const char*>(content);
                xmlFree(content);
                break;
            }
            if (node->children)
                open.push_back(node->children);
        }
    }
    xmlFreeDoc(doc);
    return text;
}

TEST_F(ScriptBlockTest, MarkupInTheCodeNeitherEndsTheBlockNorChangesWhatTheScriptDoes) {
    // Markup in joined literals, in a comment, among doubled quotes, and added to Null.
    const std::string page = Convert(Open({{"VB.CommandButton", "cmdA", 0, 0, 10, 10}},
                                          Lines({
                                              "Private Sub cmdA_Click()",
                                              "    Result = \"a</SCRIPT>b\" & \"<!-- <script>\"",
                                              "    ' a note: </script> ends nothing here",
                                              "    Quoted = \"say \"\"</p>\"\"\"",
                                              "    Joined = Null + \"</script>\"",
                                              "End Sub",
                                          })));
    // No parse error, so no end tag or comment opener in the code upset the page.
    EXPECT_EQ(HtmlErrors(page), std::vector<std::string>{});
    const std::string open = "<SCRIPT Language=VBScript>";
    const auto start = page.find(open) + open.size();
    // The text between the opening tag and the page's last "</SCRIPT>", the block's own end tag.
    const std::string script = page.substr(start, page.rfind("</SCRIPT>") - start);
    // Had any markup in the code ended the block early, the parser's script text would be shorter
    // than this.
    EXPECT_EQ(ParsedScript(page), script) << "the block ends at its own end tag";

    script::ScriptControl control;
    control.SetLanguage("VBScript");
    // Declared at the top level so the Sub's assignments go to variables Eval can read afterwards.
    control.AddCode("Dim Result, Quoted, Joined");
    ASSERT_NO_THROW(control.AddCode(script)) << script;
    control.Run("cmdA_Click");
    // The joined pieces give back the original strings exactly.
    EXPECT_EQ(vb::CStr(control.Eval("Result")), "a</SCRIPT>b<!-- <script>");
    EXPECT_EQ(vb::CStr(control.Eval("Quoted")), "say \"</p>\"");
    // Null + ("<" & "/script>") is Null; without the parentheses Null + "<" gives Null and Null &
    // "/script>" the string "/script>", so the grouping keeps the expression's value.
    EXPECT_TRUE(vb::CBool(control.Eval("IsNull(Joined)")));
}

TEST_F(ConverterTest, TheExamplePageParsesAsHtmlAndItsScriptAsVBScript) {
    // The example project is copied fresh, so the page and its picture land in C:\WebForm.
    std::filesystem::copy(std::filesystem::path(TAMSIK_EXAMPLES_DIR) / "vb6" / "WebForm",
                          machine.DriveC() / "WebForm");
    vbe->VBProjects()->AddFromFile("C:\\WebForm\\WebForm.vbp");
    component = vbe->ActiveVBProject()->VBComponents()->Item("frmOrder");
    ui::TestUser user;
    user.ExpectDialog("frmASPConverter")
        .Do<frmASPConverter>([](frmASPConverter& dialog) {
            dialog.txtFilename.SetText("C:\\WebForm\\frmOrder.html");
            dialog.txtDescription.SetText("The order form as a page");
        })
        .Click("cmdGo");
    // The add-in's shared generator, as the dialog is used outside the tests.
    ui::Default<frmASPConverter>().ShowConverter(*component->Designer(), EnsureASPGenerator());

    const std::string page = Read(machine.DriveC() / "WebForm" / "frmOrder.html");
    EXPECT_EQ(HtmlErrors(page), std::vector<std::string>{});
    // picLogo's picture is written with the bytes of a GIF89a file.
    EXPECT_EQ(Read(machine.DriveC() / "WebForm" / "picLogo.gif").substr(0, 6), "GIF89a");
    // The example's imgStamp writes no picture file beside the page.
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC() / "WebForm" / "imgStamp.gif"));
    // List items and a Label's caption appear escaped, the Label with its Tahoma face; cmdSend is
    // a submit input and optShip a checked radio.
    for (const char* element :
         {"<SELECT size=3 name=\"lstItems\">\r\n<OPTION>Tea</OPTION>\r\n<OPTION>Coffee &amp; "
          "cake</OPTION>\r\n<OPTION>&lt;Special&gt;</OPTION></SELECT>",
          "<input type=submit value=\"cmdSend\" name=\"cmdSend\">",
          "<input type=radio value=\"optShip\" checked name=\"optShip\">",
          "<FONT Face=\"Tahoma\">Orders &lt;new&gt; &amp; open</FONT>"})
        EXPECT_NE(page.find(element), std::string::npos) << element;

    // 26 is the length of "<SCRIPT Language=VBScript>", so start is the first character of the
    // code.
    auto start = page.find("<SCRIPT Language=VBScript>") + 26;
    const std::string script = page.substr(start, page.find("</SCRIPT>") - start);
    script::ScriptControl control;
    control.SetLanguage("VBScript");
    // The whole block must compile as VBScript.
    EXPECT_NO_THROW(control.AddCode(script)) << script;
    auto& status = clsMessages::Window().lbStatus;
    // Three lines: the form, its picture, its page.
    ASSERT_EQ(status.ListCount(), 3);
    EXPECT_EQ(status.List(0), "Form 'frmOrder' converted OK");
    EXPECT_EQ(status.List(1), "Wrote C:\\WebForm\\picLogo.gif") << "the pictures, then the page";
    EXPECT_EQ(status.List(2), "Wrote C:\\WebForm\\frmOrder.html");
}

// A page that cannot be written where the user chose stops the conversion before any picture
// replaces one already there, and the status line says why.
TEST_F(ConverterTest, APageThatCannotBeWrittenLeavesThePicturesAsTheyWereAndSaysWhy) {
    std::filesystem::copy(std::filesystem::path(TAMSIK_EXAMPLES_DIR) / "vb6" / "WebForm",
                          machine.DriveC() / "WebForm");
    vbe->VBProjects()->AddFromFile("C:\\WebForm\\WebForm.vbp");
    component = vbe->ActiveVBProject()->VBComponents()->Item("frmOrder");
    const auto folder = machine.DriveC() / "WebForm";
    const auto page = folder / "page.html";
    // Two ways the page's path cannot be written, each with the reason the status line must give.
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"a folder of the page's name", [&] { std::filesystem::create_directory(page); },
         "cannot write C:\\WebForm\\page.html: a folder of that name exists"},
        {"a read-only page",
         [&] {
             Write(page, "old page");
             // Removing the owner's write permission makes the old page read-only.
             std::filesystem::permissions(page, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         },
         "cannot write C:\\WebForm\\page.html: the file is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture already beside the page, which the conversion would replace if it got that
        // far.
        Write(folder / "picLogo.gif", "old picture");
        c.arrange();
        ui::TestUser user;
        user.ExpectDialog("frmASPConverter")
            .Do<frmASPConverter>(
                [](frmASPConverter& dialog) { dialog.txtFilename.SetText("C:\\WebForm\\page.html"); })
            .Click("cmdGo");
        ui::Default<frmASPConverter>().ShowConverter(*component->Designer(), generator);
        // Untouched, because the page's target is checked before any picture is saved.
        EXPECT_EQ(Read(folder / "picLogo.gif"), "old picture");
        EXPECT_TRUE(generator.Written().empty());
        auto& status = clsMessages::Window().lbStatus;
        ASSERT_EQ(status.ListCount(), 1);
        const std::string line = status.List(0);
        // 75 is the number of the error; the reason follows the colon.
        EXPECT_EQ(line, std::string("FAILED to convert frmOrder (75): ") + c.reason);
        // Removes the folder or file, so the next case starts without it.
        std::filesystem::remove_all(page);
    }
}

} // namespace
