// Code templates: the file reader, the collection and populate, and ApplyTemplate.
#include "addin/engine/CPilvex.h"
#include "addin/engine/Templates.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsTemplate.h"
#include "addin/engine/colTemplates.h"

#include "platform/ui/TestUser.h"
#include "platform/win/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using engine_test::EngineTest;
using engine_test::Write;

// The fixture's folder and helper point at the add-in folder's Templates subfolder; App.Path is
// C:\Pilvex here, so the Windows paths "C:\\Pilvex\\Templates\\..." in these tests name that same
// folder.
class TemplateTest : public EngineTest {
protected:
    std::filesystem::path Folder() const { return AddInFolder() / "Templates"; }
    void File(const std::string& name, const std::string& bytes) { Write(Folder() / name, bytes); }
};

TEST_F(TemplateTest, ReaderTable) {
    // Bytes is what gets written to t plus Ext, and NameBefore is the name set before the read.
    // Text is the expected header or footer, chosen by Ext. Result is the expected return value,
    // and Name, Line2 and Line3 are the expected block values.
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Ext;
        std::string NameBefore;
        std::string Text;
        bool Result;
        std::string Name, Line2, Line3;
    };
    const Case cases[] = {
        {"no block, comma and blanks kept", "  a, b\r\nOn Error GoTo X\r\n", ".hdr", "",
         "  a, b\r\nOn Error GoTo X", true, "", "", ""},
        {"no final line break", "one\r\ntwo", ".hdr", "", "one\r\ntwo", true, "", "", ""},
        {"LF line ends", "one\ntwo\n", ".ftr", "", "one\r\ntwo", true, "", "", ""},
        {"a lone empty line", "\r\n", ".hdr", "", "", true, "", "", ""},
        {"blank lines inside kept", "a\r\n\r\nb\r\n", ".hdr", "", "a\r\n\r\nb", true, "", "", ""},
        {"block in lower case", "do not change the next 4 lines\r\nMy Name\r\nsecond\r\nthird\r\nbody\r\n",
         ".hdr", "", "body", true, "My Name", "second", "third"},
        {"block marker with blanks and a comma",
         "  DO NOT CHANGE THE NEXT 4 LINES, please\r\nN\r\n2\r\n3\r\nx\r\ny", ".hdr", "", "x\r\ny", true, "N",
         "2", "3"},
        {"quoted marker", "\"Do Not Change The Next 4 Lines\"\r\nN\r\n2\r\n3\r\nx", ".ftr", "", "x", true,
         "N", "2", "3"},
        {"a name set earlier stays", "DO NOT CHANGE THE NEXT 4 LINES\r\nFile Name\r\n2\r\n3\r\nx", ".hdr",
         "Given", "x", true, "Given", "2", "3"},
        {"block only", "DO NOT CHANGE THE NEXT 4 LINES\r\nN\r\n2\r\n3\r\n", ".hdr", "", "", true, "N", "2",
         "3"},
        {"truncated block", "DO NOT CHANGE THE NEXT 4 LINES\r\nN\r\n2\r\n", ".hdr", "", "", false, "N", "2",
         ""},
        {"marker alone", "DO NOT CHANGE THE NEXT 4 LINES", ".ftr", "", "", false, "", "", ""},
        {"empty file", "", ".hdr", "", "", false, "", "", ""},
        {"marker not first", "x\r\nDO NOT CHANGE THE NEXT 4 LINES\r\n", ".hdr", "",
         "x\r\nDO NOT CHANGE THE NEXT 4 LINES", true, "", "", ""},
    };
    // Each case starts from a template whose header and footer both read "old ...", so the check
    // below shows that the read replaces only the text that matches the extension.
    for (const auto& c : cases) {
        File("t" + c.Ext, c.Bytes);
        clsTemplate Template;
        Template.SetName(c.NameBefore);
        Template.SetHeader("old header");
        Template.SetFooter("old footer");
        // The base path and the extension are passed apart; the extension chooses both the file
        // and whether Header or Footer is filled.
        EXPECT_EQ(ReadTemplateFile("C:\\Pilvex\\Templates\\t", c.Ext, Template), c.Result) << c.What;
        EXPECT_EQ(c.Ext == ".hdr" ? Template.Header() : Template.Footer(), c.Text) << c.What;
        EXPECT_EQ(c.Ext == ".hdr" ? Template.Footer() : Template.Header(),
                  c.Ext == ".hdr" ? "old footer" : "old header")
            << c.What;
        EXPECT_EQ(Template.Name(), c.Name) << c.What;
        EXPECT_EQ(Template.BlockLine2(), c.Line2) << c.What;
        EXPECT_EQ(Template.BlockLine3(), c.Line3) << c.What;
        // The file is removed after each case so it cannot be read again by a later case.
        std::filesystem::remove(Folder() / ("t" + c.Ext));
    }
}

// A missing file is not a failure: the call returns true and empties the text. A file whose name
// starts with a dot is treated as missing.
TEST_F(TemplateTest, MissingFileGivesAnEmptyTextAndTrue) {
    clsTemplate Template;
    Template.SetFooter("old");
    EXPECT_TRUE(ReadTemplateFile("C:\\Pilvex\\Templates\\none", ".ftr", Template));
    EXPECT_EQ(Template.Footer(), "");
    File(".hidden.hdr", "x");
    EXPECT_TRUE(ReadTemplateFile("C:\\Pilvex\\Templates\\.hidden", ".hdr", Template));
    EXPECT_EQ(Template.Header(), "") << "hidden files do not count";
}

// Both the base name and the extension are matched regardless of case: "std" plus ".hdr" finds
// Std.HDR.
TEST_F(TemplateTest, FileNameIsFoundInAnyCase) {
    File("Std.HDR", "text");
    clsTemplate Template;
    EXPECT_TRUE(ReadTemplateFile("C:\\Pilvex\\Templates\\std", ".hdr", Template));
    EXPECT_EQ(Template.Header(), "text");
}

// Only a regular .hdr file makes an entry, so Count is 2. The footer with no header, the .txt file
// and the folder named Folder.hdr add nothing.
TEST_F(TemplateTest, PopulateAddsEveryHeaderWithItsFooter) {
    File("Alpha.hdr", "DO NOT CHANGE THE NEXT 4 LINES\r\nAlpha Template\r\nfrom header\r\n3\r\nhead A\r\n");
    File("Alpha.ftr", "DO NOT CHANGE THE NEXT 4 LINES\r\nName In Footer\r\nfrom footer\r\n3f\r\nfoot A\r\n");
    File("Beta.hdr", "head B\r\n");
    File("Lonely.ftr", "no header\r\n");
    File("notes.txt", "not a template");
    std::filesystem::create_directories(Folder() / "Folder.hdr");
    EnsureEngine();
    colTemplates templates;
    templates.populate();
    ASSERT_EQ(templates.Count(), 2);
    // Entries are keyed by the file's base name, and keys match regardless of case, so "alpha"
    // finds the entry for Alpha.
    const auto alpha = templates.Item("alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->FileName(), "Alpha");
    EXPECT_EQ(alpha->Name(), "Alpha Template") << "the header's block names it first";
    EXPECT_EQ(alpha->BlockLine2(), "from header");
    EXPECT_EQ(alpha->Header(), "head A");
    EXPECT_EQ(alpha->Footer(), "foot A");
    // Items can also be taken by a 1-based index; Beta is the second entry.
    const auto beta = templates.Item(2);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->FileName(), "Beta");
    EXPECT_EQ(beta->Name(), "");
    EXPECT_EQ(beta->Footer(), "") << "a missing footer is empty";

    // A second populate finds each base name already present and adds no duplicate.
    templates.populate();
    EXPECT_EQ(templates.Count(), 2) << "a second populate adds nothing";
}

// Two headers whose names differ only in case make one entry, because the keys would clash.
TEST_F(TemplateTest, PopulateSkipsABaseNameThatDiffersOnlyInCase) {
    File("Same.hdr", "first\r\n");
    File("SAME.hdr", "second\r\n");
    EnsureEngine();
    colTemplates templates;
    templates.populate();
    EXPECT_EQ(templates.Count(), 1);
}

// The shipped example templates each carry the error-handler line in the header and its label in
// the footer, and the block never appears in the header text.
TEST_F(TemplateTest, PopulateReadsTheExampleFolder) {
    EnsureEngine().SetTemplatePath(
        win::ToWindows(std::filesystem::path(TAMSIK_ENGINE_EXAMPLES) / "templates"));
    colTemplates templates;
    templates.populate();
    ASSERT_GE(templates.Count(), 3);
    std::set<std::string> names;
    for (const auto& Template : templates) {
        names.insert(Template->FileName());
        EXPECT_NE(Template->Header().find("On Error GoTo %ProcName%_ErrorHandler"), std::string::npos)
            << Template->FileName();
        EXPECT_NE(Template->Footer().find("%ProcName%_ErrorHandler:"), std::string::npos)
            << Template->FileName();
        EXPECT_EQ(Template->Header().find("DO NOT CHANGE"), std::string::npos) << Template->FileName();
    }
    EXPECT_TRUE(names.count("Plain"));
    EXPECT_EQ(templates.Item("plain")->Name(), "Plain message box");
}

// Add returns the object it was given and accepts an entry with no key. Keys match regardless of
// case, and indexes start at 1. NewEnum keeps the order of insertion, and removing "A" moves b up
// to item 1.
TEST_F(TemplateTest, CollectionMembers) {
    colTemplates templates;
    auto a = std::make_shared<clsTemplate>();
    auto b = std::make_shared<clsTemplate>();
    auto c = std::make_shared<clsTemplate>();
    EXPECT_EQ(templates.Add(a, "A"), a);
    EXPECT_EQ(templates.Add(b), b) << "no key";
    EXPECT_EQ(templates.Add(c, "C"), c);
    EXPECT_EQ(templates.Count(), 3);
    EXPECT_EQ(templates.Item("a"), a);
    EXPECT_EQ(templates.Item(2), b);
    EXPECT_EQ(templates.NewEnum(), (std::vector<std::shared_ptr<clsTemplate>>{a, b, c}));
    templates.Remove("A");
    EXPECT_EQ(templates.Item(1), b);
    EXPECT_EQ(templates.Count(), 2);
}

// Each failing call shows the standard error report, and the scripted user expects the messages in
// this order. The duplicate key "a" (against "A") shows "Error 457"; the missing key, index 5 and
// index 0 show the member's name. Every failure returns null and leaves the single entry in place.
TEST_F(TemplateTest, CollectionErrorsShowTheReport) {
    ui::TestUser user;
    user.ExpectMessage("Error 457").WithStyle(50).Answer(ui::vbIgnore);
    user.ExpectMessage(": colTemplates.Item").Answer(ui::vbAbort);
    user.ExpectMessage(": colTemplates.Item").Answer(ui::vbIgnore);
    user.ExpectMessage(": colTemplates.Remove").Answer(ui::vbAbort);
    colTemplates templates;
    templates.Add(std::make_shared<clsTemplate>(), "A");
    EXPECT_EQ(templates.Add(std::make_shared<clsTemplate>(), "a"), nullptr);
    EXPECT_EQ(templates.Item("missing"), nullptr);
    EXPECT_EQ(templates.Item(5), nullptr);
    templates.Remove(0);
    EXPECT_EQ(templates.Count(), 1);
}

// An empty or blank name falls back to the engine's DefaultTemplate, Std. A named template loads
// its own header and footer, and a missing footer gives an empty text. A template that does not
// exist empties both texts.
TEST_F(TemplateTest, ApplyTemplateLoadsHeaderAndFooter) {
    File("Std.hdr",
         "DO NOT CHANGE THE NEXT 4 LINES\r\nStandard\r\n2\r\n3\r\nOn Error GoTo %ProcName%_ErrorHandler\r\n");
    File("Std.ftr", "Exit %ProcType%\r\n%ProcName%_ErrorHandler:\r\n");
    File("Other.hdr", "other header\r\n");
    CPilvex& engine = EnsureEngine();
    engine.SetDefaultTemplate("Std");

    struct Case {
        std::string Name, Header, Footer;
    };
    const Case cases[] = {
        {"", "On Error GoTo %ProcName%_ErrorHandler", "Exit %ProcType%\r\n%ProcName%_ErrorHandler:"},
        {"   ", "On Error GoTo %ProcName%_ErrorHandler", "Exit %ProcType%\r\n%ProcName%_ErrorHandler:"},
        {"Other", "other header", ""},
        {"Missing", "", ""},
    };
    for (const auto& c : cases) {
        // Both texts are set to "stale" first, so each case shows that ApplyTemplate replaces
        // them, even with empty texts.
        engine.SetHeaderText("stale");
        engine.SetFooterText("stale");
        ApplyTemplate(c.Name);
        EXPECT_EQ(engine.HeaderText(), c.Header) << "'" << c.Name << "'";
        EXPECT_EQ(engine.FooterText(), c.Footer) << "'" << c.Name << "'";
        EXPECT_EQ(engine.DefaultTemplate(), "Std") << "the option itself stays";
    }
    // With no default template set, an empty name names no template at all.
    engine.SetDefaultTemplate("");
    ApplyTemplate("");
    EXPECT_EQ(engine.HeaderText(), "") << "no default template: nothing to read";
}

// A file of the template that is there but cannot be read leaves its text empty and makes the
// engine's TemplateFault name the file and the reason; a missing footer is no fault.
TEST_F(TemplateTest, AFileThatIsThereButCannotBeReadIsAFaultOfTheTemplate) {
    namespace fs = std::filesystem;
    // Ext names the file to be made unreadable, Make creates it at the given path, and Fault is
    // the engine's expected TemplateFault.
    struct Case {
        const char* What;
        const char* Ext;                           // the file made unreadable
        std::function<void(const fs::path&)> Make; // makes it so
        std::string Fault;                         // "" for none
    };
    const Case cases[] = {
        {"a FIFO footer", ".ftr", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "The template Std cannot be read: 'C:\\Pilvex\\Templates\\Std.ftr' is not a regular file"},
        {"a header over the size limit", ".hdr",
         [](const fs::path& f) {
             Write(f, "x");
             // 64 × 1024 × 1024 + 1 is 67,108,865 bytes, one byte over the 64 MiB limit named in
             // the fault.
             fs::resize_file(f, 64 * 1024 * 1024 + 1);
         },
         "The template Std cannot be read: 'C:\\Pilvex\\Templates\\Std.hdr' is larger than 64 MiB"},
        {"a header its user may not read", ".hdr",
         [](const fs::path& f) {
             Write(f, "x");
             fs::permissions(f, fs::perms::none);
         },
         "The template Std cannot be read: Path/File access error: 'C:\\Pilvex\\Templates\\Std.hdr': "
         "Permission denied"},
        {"a missing footer (a header alone)", ".ftr", [](const fs::path&) {}, ""},
    };
    CPilvex& engine = EnsureEngine();
    engine.SetDefaultTemplate("Std");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The permission case is found by its description text.
        if (std::string(c.What).find("may not read") != std::string::npos && ::geteuid() == 0)
            continue; // rights do not bind the superuser
        // Each case starts from a readable header and no footer, then replaces the file named by
        // Ext. Removing Std.ftr up front is what makes the last case's footer really missing.
        File("Std.hdr", "On Error GoTo %ProcName%_ErrorHandler\r\n");
        fs::remove(Folder() / "Std.ftr");
        fs::remove(Folder() / (std::string("Std") + c.Ext));
        c.Make(Folder() / (std::string("Std") + c.Ext));
        // A stale fault is set first, so an empty expectation shows that ApplyTemplate clears the
        // fault.
        engine.SetTemplateFault("stale");
        ApplyTemplate("");
        EXPECT_EQ(engine.TemplateFault(), c.Fault);
        // The header keeps its text unless the header is the faulty file; the footer is always
        // empty, because it is either missing or the faulty file.
        EXPECT_EQ(engine.HeaderText(), std::string(c.Ext) == ".hdr" && !c.Fault.empty()
                                           ? ""
                                           : "On Error GoTo %ProcName%_ErrorHandler");
        EXPECT_EQ(engine.FooterText(), "");

        // A direct read returns false only on a fault and then writes the reason into the optional
        // out-parameter. The reason is the fault's text after its first ": ", for example
        // "'C:\\Pilvex\\Templates\\Std.ftr' is not a regular file". On success the string is left
        // as it was.
        clsTemplate Template;
        std::string unreadable = "untouched";
        EXPECT_EQ(ReadTemplateFile("C:\\Pilvex\\Templates\\Std", c.Ext, Template, &unreadable),
                  c.Fault.empty());
        EXPECT_EQ(unreadable, c.Fault.empty() ? "untouched" : c.Fault.substr(c.Fault.find(": ") + 2));
        fs::remove(Folder() / (std::string("Std") + c.Ext));
    }
}

} // namespace

namespace {

// Calls by name match members regardless of case ("item"). Add given a text instead of an object
// raises a vb::Error with TypeMismatch. Remove with 1L takes out the first entry.
TEST_F(TemplateTest, CollectionMembersByName) {
    colTemplates templates;
    auto a = std::make_shared<clsTemplate>();
    EXPECT_EQ(templates.Call("Add", {vb::ObjectRef(a), "A"}).Object(), a);
    EXPECT_EQ(templates.Get("Count"), vb::Variant(1L));
    EXPECT_EQ(templates.Call("item", {"a"}).Object(), a);
    try {
        templates.Call("Add", {"not a template"});
        ADD_FAILURE() << "a text is no template";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.Number(), vb::err::TypeMismatch);
    }
    templates.Call("Remove", {1L});
    EXPECT_EQ(templates.Count(), 0);
}

} // namespace
