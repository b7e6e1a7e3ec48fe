// Mail build requests: the body's commands, the replies against the Maildir store for each outcome,
// who is served, and failures while serving.
#include "builder/MailRequests.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <utility>

#include "builder/TestBuilder.h"
#include "builder/TestWindow.h"
#include "builder/VBProjectFile.h"
#include "builder/frmBuilder.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/GuidReader.h"
#include "platform/mail/MailStore.h"
#include "platform/mail/Outlook.h"
#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Text.h"
#include "platform/win/Registry.h"
#include "shared/RegistryTools.h"

namespace {

using builder_test::BuilderTest;

TEST(MailRequestBody, CommandsFollowTheCommaRules) {
    // Each body goes through ParseRequestBody alone. A command counts only when a comma ends it,
    // so text after the last comma is never read. Keywords match in any case, and the three-letter
    // "PRO" also selects the project. A part that starts with a blank or a line break selects
    // nothing. Quotes around a project are dropped, and a PATH gets a trailing backslash. A later
    // PROJECT replaces an earlier one, and "PATH " with nothing after it leaves the path empty.
    struct Case {
        // The expected outcome for one body: the two command flags, then the BuildPath and Project
        // strings, where "" means nothing was selected.
        const char* body;
        bool get, build;
        const char* path;
        const char* project;
    };
    const Case cases[] = {
        {"GET,BUILD,PROJECT C:\\Src\\Tool.vbp,", true, true, "", "C:\\Src\\Tool.vbp"},
        {"GET,BUILD,PROJECT C:\\Src\\Tool.vbp", true, true, "", ""},     // the last part is never read
        {"GET, BUILD, PROJECT C:\\Src\\Tool.vbp,", true, false, "", ""}, // a leading blank selects nothing
        {"get,Build,project C:\\a.vbp,path C:\\Out,", true, true, "C:\\Out\\", "C:\\a.vbp"},
        {"BUILD,PROJECT \"C:\\My Projects\\Tool.vbp\",", false, true, "", "C:\\My Projects\\Tool.vbp"},
        {"BUILD,PATHC:\\Out\\,PROJECT $/Tools/Tool.vbp,", false, true, "PATHC:\\Out\\", "$/Tools/Tool.vbp"},
        {"PRO C:\\a.vbp\r\nThanks,", false, false, "", "C:\\a.vbp"},
        {"PRO C:\\a.vbp\nThanks,", false, false, "", "C:\\a.vbp"},
        {"PRO C:\\first.vbp,PRO C:\\second.vbp,PATH ,", false, false, "", "C:\\second.vbp"},
        {"", false, false, "", ""},
        {"\r\nBUILD,", false, false, "", ""},
    };
    // Each expectation streams the body, so a failing row names the input that produced it.
    for (const auto& c : cases) {
        const MailRequest request = ParseRequestBody(c.body);
        EXPECT_EQ(request.Get, c.get) << c.body;
        EXPECT_EQ(request.Build, c.build) << c.body;
        EXPECT_EQ(request.BuildPath, c.path) << c.body;
        EXPECT_EQ(request.Project, c.project) << c.body;
    }
}

TEST_F(BuilderTest, OutputFolderMustLieUnderTheRoot) {
    // The comparison ignores case, and a root given without its trailing backslash is still
    // accepted. A ".." segment is refused even though the text starts with the root. "C:\Outside\"
    // fails although "C:\Out" is a prefix of it, so the match is by whole folder. An empty root
    // admits nothing.
    EXPECT_TRUE(IsFolderUnder("C:\\Out\\", "C:\\Out\\"));
    EXPECT_TRUE(IsFolderUnder("c:\\out\\Tool\\", "C:\\Out"));
    EXPECT_FALSE(IsFolderUnder("C:\\Out\\..\\Windows\\", "C:\\Out\\"));
    EXPECT_FALSE(IsFolderUnder("C:\\Outside\\", "C:\\Out\\"));
    EXPECT_FALSE(IsFolderUnder("C:\\Out\\", ""));
}

// The build manager as the requests see it: one project, C:\Src\Tool\Tool.vbp, built into C:\Out\.
class FakeHost : public MailRequestHost {
public:
    // What GetLatestVersion reports. The table test sets it per case to drive the "Failed to Get
    // Latest" replies.
    bool getWorks{true};
    // Decides both what MakeProject returns and whether BuildFailure gives the compile error text.
    bool makeWorks{true};
    // One line per get or make call, in call order, compared whole against each case's expected
    // list.
    std::vector<std::string> calls;
    // Every line passed to WriteLog, kept so tests can search it or require that it holds no line
    // breaks.
    std::vector<std::string> log;

    std::string FindProject(const std::string& path) override {
        // Only the one project is known. The path is compared lowercased and the lowercase form is
        // returned, which is why the expected call lines use the lowercase path. Any other path,
        // such as Other.vbp, yields "" and gets the "not part of the build project" reply.
        return vb::LowerAscii(path) == "c:\\src\\tool\\tool.vbp" ? "c:\\src\\tool\\tool.vbp" : "";
    }
    // The root that requested output folders must lie under; a PATH of C:\Out\..\Windows is
    // refused against it before any make.
    std::string OutputRoot() override { return "C:\\Out\\"; }
    std::string GetVSSLocalPath(const std::string& spec) override {
        // Maps just the one source-control spec to its local project; any other spec gives "",
        // which leads to the "Project file not found" reply.
        return spec == "$/Tools/Tool.vbp" ? "C:\\Src\\Tool\\Tool.vbp" : "";
    }
    bool GetLatestVersion(const std::string& project) override {
        // The get is recorded before the outcome is returned, so a failing get still shows in
        // calls.
        calls.push_back("get " + project);
        return getWorks;
    }
    bool MakeProject(const std::string& project, const std::string& folder, bool get) override {
        // The recorded line quotes the folder, so an empty folder, meaning the root, shows as ''
        // and a requested PATH shows with its trailing backslash.
        calls.push_back("make " + project + " into '" + folder + "'" + (get ? " with get" : ""));
        if (makeWorks)
            WriteFile((folder.empty() ? std::string("C:\\Out\\") : folder) + "Tool.dll",
                      "TAMSIK-BUILT 1\r\n");
        return makeWorks;
    }
    // The message holds a full path. The table expects the reply's Cause to show only
    // "modMain.bas", which checks that folders are cut from it.
    std::string failure = "Compile Error in File 'C:\\Src\\Tool\\modMain.bas', Line 97 : Expected End Sub";
    // Empty while builds work, so a failure text appears only for a failed make.
    std::string BuildFailure() override { return makeWorks ? std::string() : failure; }
    // SetUp writes FullLog to this path; it is the file a failed build's reply attaches.
    std::string LogFile() override { return "C:\\Tools\\VBResult.log"; }
    std::string BuiltFile(const std::string&, const std::string& folder) override {
        // Follows the same empty-folder rule as MakeProject, so the file named here is the one
        // that was written.
        return (folder.empty() ? std::string("C:\\Out\\") : folder) + "Tool.dll";
    }
    void SetStatus(const std::string&) override {}
    void WriteLog(const std::string& text) override { log.push_back(text); }

private:
    // win::ToNative turns the Windows-style path into a native one. Parent folders are made first,
    // and binary mode keeps the CRLF line ends byte for byte.
    static void WriteFile(const std::string& windowsPath, const std::string& bytes) {
        const auto native = win::ToNative(windowsPath);
        std::filesystem::create_directories(native.parent_path());
        std::ofstream(native, std::ios::binary) << bytes;
    }
};

// Builds a raw message whose From header carries a quoted display name before the address in angle
// brackets. Replies can then be checked to go to the address alone. Header lines and the
// header/body gap use CRLF.
std::string Request(const std::string& body, const std::string& from = "ann@example.org",
                    const std::string& subject = "Build Request") {
    return "From: \"Ann Builder\" <" + from + ">\r\nTo: builder@example.org\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
}

// The compile log of a failed build, and what the reply attaches of it.
const char* const FullLog = "Path not found: 'C:\\Out\\bin\\DemoLib.dll'\r\n"
                            "C:\\Src\\Tool\\frmMain.frm:12: Invalid file format\r\n"
                            "Build of 'C:\\Src\\My Tool\\Tool.vbp' failed.\r\n";
// FullLog with every path reduced to its last segment, including the quoted path that holds a
// space. An attached log must equal this exactly.
const char* const SentLog = "Path not found: 'DemoLib.dll'\r\n"
                            "frmMain.frm:12: Invalid file format\r\n"
                            "Build of 'Tool.vbp' failed.\r\n";

// One sent reply: the parsed message for its subject, body and attachments, and the raw bytes for
// searching headers and attachment names.
struct Sent {
    mail::Message message;
    std::string raw;
};

class MailRequestsTest : public BuilderTest {
protected:
    void SetUp() override {
        // The automation objects are registered before CreateObject below asks for the
        // application.
        mail::RegisterOutlookAutomation();
        WriteFile("C:\\Src\\Tool\\Tool.vbp", "Type=OleDll\r\n");
        WriteFile("C:\\Src\\Other\\Other.vbp", "Type=OleDll\r\n");
        WriteFile("C:\\Tools\\VBResult.log", FullLog);
        std::filesystem::create_directories(win::ToNative("C:\\Out"));
        // Senders are listed with "; " between them. The sender tests rely on this list to decide
        // who is served.
        options.SetAllowedSenders("ann@example.org; bob@example.org");
        // Requests are delivered to Inbox/Builder; Unread and the tests read this folder.
        builder = store.CreateFolder({"Inbox", "Builder"});
        application = com::CreateObject("Outlook.Application");
        // The namespace comes from calling GetNamespace("MAPI") on the application. Tick passes
        // both objects to each MailRequests.
        nameSpace =
            com::CallByName(application, "GetNamespace", com::vbMethod, {vb::Variant("MAPI")}).Object();
    }
    // Builds a fresh MailRequests over the same host and options on each call and makes one look
    // at the folder. It returns false when the folder cannot be read.
    bool Tick() { return MailRequests(host, options).Tick(application, nameSpace); }
    std::vector<Sent> Outbox() {
        std::vector<Sent> sent;
        std::error_code ec;
        // No Outbox folder exists until a first reply is stored. The error_code form reports that
        // as empty instead of throwing.
        if (!std::filesystem::exists(store.Root() / "Outbox", ec))
            return sent;
        for (auto& message : store.Messages(store.Root() / "Outbox"))
            sent.push_back({message, win::ReadFileBytes(message.file, win::kMaxModuleFileSize)});
        return sent;
    }
    // One read/unread flag per message, in store.List order, which follows the order of delivery
    // in these tests. The last entry is therefore the newest request.
    std::vector<bool> Unread() {
        std::vector<bool> unread;
        for (const auto& message : store.List(builder))
            unread.push_back(message.unread);
        return unread;
    }

    // Every test here shares the machine's one store, so a folder left over from an earlier case
    // stays visible; the table loop clears Outbox for that reason.
    mail::MailStore store = mail::MailStore::OfMachine();
    std::filesystem::path builder;
    clsOptions options;
    FakeHost host;
    vb::ObjectRef application;
    vb::ObjectRef nameSpace;
};

TEST_F(MailRequestsTest, RepliesGiveTheOutcomeAndAttachTheBuiltFileOrTheLog) {
    struct Case {
        const char* body;
        bool getWorks, makeWorks;
        const char* subject;
        const char* text;       // what the reply says after "Your project request was "
        const char* attachment; // the file name attached, "" for none
        std::vector<std::string> calls;
    };
    // Lowercase, because FakeHost::FindProject returns the project in lowercase and that is what
    // reaches the host calls.
    const std::string tool = "c:\\src\\tool\\tool.vbp";
    // Cases in order: get and build into the root; a source-control spec built into a PATH; a
    // failed compile; a PATH that does not exist; a failed get, which stops the build; and GET
    // alone, working and failing. Then come no command at all; a final part without its comma,
    // which leaves the project empty; an unknown spec; a project the host does not know; and a
    // PATH outside the root. The last five end before any host call.
    const Case cases[] = {
        {"GET,BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,",
         true,
         true,
         "Your Build was successfull.",
         "succesfull\r\n\r\nIf your build failed",
         "Tool.dll",
         {"get " + tool, "make " + tool + " into '' with get"}},
        {"BUILD,PROJECT $/Tools/Tool.vbp,PATH C:\\Out\\Tool,",
         true,
         true,
         "Your Build was successfull.",
         "succesfull",
         "Tool.dll",
         {"make " + tool + " into 'C:\\Out\\Tool\\'"}},
        {"BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,",
         true,
         false,
         "Your Build failed.",
         "unsuccesfull\r\n\r\nReason : Failed to create binary\r\nCause  : Compile Error in File "
         "'modMain.bas', Line 97 : Expected End Sub\r\n\r\nIf your build failed",
         "VBResult.log",
         {"make " + tool + " into ''"}},
        {"BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,PATH C:\\Out\\Missing,",
         true,
         false,
         "Your Build failed.",
         "unsuccesfull\r\n\r\nReason : Failed to create binary\r\nCause  : The output folder does not "
         "exist.\r\n\r\nIf your build failed",
         "VBResult.log",
         {"make " + tool + " into 'C:\\Out\\Missing\\'"}},
        {"GET,BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,",
         false,
         true,
         "Your Build failed.",
         "unsuccesfull\r\n\r\nReason : Failed to Get Latest",
         "",
         {"get " + tool}},
        {"GET,PROJECT C:\\Src\\Tool\\Tool.vbp,",
         true,
         true,
         "Plindor GET succeeded.",
         "succesfull\r\n\r\nSince you have not decided to build a project, this is simply to confirm that "
         "your GET "
         "request was processed and succeeded.",
         "",
         {"get " + tool}},
        {"GET,PROJECT C:\\Src\\Tool\\Tool.vbp,",
         false,
         true,
         "Plindor GET failed.",
         "unsuccesfull\r\n\r\nReason : Failed to Get Latest\r\n\r\nSince you have",
         "",
         {"get " + tool}},
        {"PROJECT C:\\Src\\Tool\\Tool.vbp,",
         true,
         true,
         "Plindor failed to process your request",
         "\r\n\r\nPlindor encountered an error whilst processing your request",
         "",
         {}},
        {"GET,BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp",
         true,
         true,
         "Plindor failed to process your request",
         "unsuccesfull\r\n\r\nReason : Project file not found/specified",
         "",
         {}},
        {"BUILD,PROJECT $/Tools/Missing.vbp,",
         true,
         true,
         "Plindor failed to process your request",
         "unsuccesfull\r\n\r\nReason : Project file not found/specified",
         "",
         {}},
        {"GET,BUILD,PROJECT C:\\Src\\Other\\Other.vbp,",
         true,
         true,
         "Plindor failed to process your request",
         "unsuccesfull\r\n\r\nReason : Project is not part of the build project",
         "",
         {}},
        {"BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,PATH C:\\Out\\..\\Windows,",
         true,
         true,
         "Plindor failed to process your request",
         "unsuccesfull\r\n\r\nReason : Output folder not allowed",
         "",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Clearing Outbox makes the single reply found below belong to this case alone.
        std::filesystem::remove_all(store.Root() / "Outbox");
        host.calls.clear();
        host.getWorks = c.getWorks;
        host.makeWorks = c.makeWorks;
        // A new unread request joins the folder each round; the earlier ones were already marked
        // read, so Tick serves only this one.
        store.Deliver(builder, Request(c.body));
        ASSERT_TRUE(Tick());
        EXPECT_EQ(host.calls, c.calls);
        const auto sent = Outbox();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].message.subject, c.subject);
        // rfind at position 0 returns 0 only when the body starts with the fixed auto-response
        // lines.
        EXPECT_EQ(
            sent[0].message.body.rfind("This is the Plindor auto-response\r\nYour project request was ", 0),
            0u)
            << sent[0].message.body;
        EXPECT_NE(sent[0].message.body.find(std::string("Your project request was ") + c.text),
                  std::string::npos)
            << sent[0].message.body;
        EXPECT_NE(sent[0].raw.find("To: ann@example.org"), std::string::npos) << "the address, not the name";
        // No reply may hold a drive path anywhere, whether in headers, body or attachments.
        EXPECT_EQ(sent[0].raw.find("C:\\"), std::string::npos) << "no paths in replies";
        // Without an expected attachment, the absence of any "filename=" header shows that nothing
        // was attached.
        if (*c.attachment)
            EXPECT_NE(sent[0].raw.find(c.attachment), std::string::npos) << sent[0].raw;
        else
            EXPECT_EQ(sent[0].raw.find("filename="), std::string::npos) << sent[0].raw;
        for (const auto& attachment : sent[0].message.attachments) {
            if (attachment.name == "VBResult.log") {
                EXPECT_EQ(attachment.bytes, SentLog) << "the log's paths are cut to their names";
            }
        }
        // The request just served is last in folder order and must now be read.
        EXPECT_EQ(Unread().back(), false);
    }
}

TEST_F(MailRequestsTest, OnlyUnreadRequestsFromAllowedSendersAreServedInFolderOrder) {
    // The sender is not on the allowed list: the request is logged as ignored and marked read,
    // never served.
    store.Deliver(builder, Request("PROJECT C:\\Src\\Tool\\Tool.vbp,", "eve@example.org"));
    // An upper-case subject still matches, so this request is served.
    store.Deliver(builder,
                  Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "ann@example.org", "BUILD REQUEST"));
    // "build requests" and the "RE:" subject do not match, so these two stay unread.
    store.Deliver(builder,
                  Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "bob@example.org", "build requests"));
    store.Deliver(builder,
                  Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "bob@example.org", "RE: build request"));
    // The sender matches the list without regard to case; the reply goes to the address as
    // written, in upper case.
    store.Deliver(builder, Request("GET,PROJECT $/Tools/Tool.vbp,", "BOB@example.org"));
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    auto messages = store.Messages(builder);
    // A request already read is passed over, giving the final false that no Tick caused.
    store.SetUnread(messages.back(), false); // already read
    ASSERT_TRUE(Tick());
    // Expected: the ignored, served and read mails are false, and the two with other subjects stay
    // true. The two replies come out in folder order.
    EXPECT_EQ(Unread(), (std::vector<bool>{false, false, true, true, false, false}));
    const auto sent = Outbox();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].raw.find("To: ann@example.org"), std::string::npos);
    EXPECT_NE(sent[1].raw.find("To: BOB@example.org"), std::string::npos);
    EXPECT_NE(host.log[0].find("Ignored Email Request from eve@example.org"), std::string::npos)
        << host.log[0];

    // Nothing is served before the user names senders.
    options.SetAllowedSenders("");
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Outbox().size(), 2u);
    EXPECT_EQ(Unread().back(), false);

    // A From header without an address the mail reader can parse says so.
    host.log.clear();
    // The From header carries no address, so the log gets the exact fixed line and the mail is
    // marked read.
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "not an address"));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"Ignored an Email Request: its From address cannot be read"}));
    EXPECT_EQ(Unread().back(), false);
}

TEST_F(MailRequestsTest, AFailingSendIsLoggedAndTheRequestIsNotServedAgain) {
    // A sendmail that refuses everything: the reply and the error mail both fail.
    const auto sendmail = machine.Path() / "refuse.sh";
    // The script exits 1 for every message, so both the reply and the error mail sent after it
    // fail.
    std::ofstream(sendmail) << "#!/bin/sh\nexit 1\n";
    std::filesystem::permissions(sendmail, std::filesystem::perms::owner_all);
    // The store sends through the program named under this registry value.
    win::Registry::SetString(win::HKEY_CURRENT_USER, "Software\\Tamsik\\Mail", "Sendmail", sendmail.string());
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "bob@example.org"));
    ASSERT_TRUE(Tick());
    // Both requests end up read although no reply went out; that is why the second Tick below
    // finds nothing to serve.
    EXPECT_EQ(Unread(), (std::vector<bool>{false, false}));
    // The first request's failure does not end the look: the second is still served in the same
    // Tick.
    EXPECT_EQ(host.calls.size(), 2u) << "the second request is served after the first failed";
    std::string log;
    for (const auto& line : host.log)
        log += line + "\n";
    EXPECT_NE(log.find("Email Request from ann@example.org failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("Error mail to ann@example.org could not be sent"), std::string::npos) << log;
    ASSERT_TRUE(Tick());
    EXPECT_EQ(host.calls.size(), 2u) << "failed requests are not served again";
}

TEST_F(MailRequestsTest, ErrorMailGoesToTheReplyUserAndNamesNothingInternal) {
    // With ReplyTo set to 1, error mail is addressed to the ReplyUser rather than to the
    // requester.
    options.SetReplyTo(1);
    options.SetReplyUser("admin@example.org");
    // Attachments.Add of a log that cannot be read is skipped; a body the store cannot keep is not:
    // here the reply's recipient list is made unsendable by a sender without an address.
    store.Deliver(builder, Request("BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,", "ann"));
    options.SetAllowedSenders("ann");
    ASSERT_TRUE(Tick());
    const auto sent = Outbox();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.subject, "Plindor Encountered an error");
    EXPECT_NE(sent[0].raw.find("To: admin@example.org"), std::string::npos) << sent[0].raw;
    // The error body is fixed text that names no project, path or failure detail.
    EXPECT_EQ(sent[0].message.body,
              "Plindor could not process your request!\r\n\r\nPlease forward this message to your Plindor "
              "Administrator\r\n");
}

TEST_F(MailRequestsTest, NoDialogWaitsDuringARequest) {
    class AskingHost : public FakeHost {
        // The get asks a yes/no question. The expected "GET failed" reply shows the dialog
        // returned something other than yes without waiting, and the question is written to the
        // log.
        bool GetLatestVersion(const std::string&) override {
            return ui::MsgBox("Log in to source control?", ui::vbYesNo) == ui::vbYes;
        }
    } asking;
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    ASSERT_TRUE(MailRequests(asking, options).Tick(application, nameSpace));
    ASSERT_EQ(Outbox().size(), 1u);
    EXPECT_EQ(Outbox()[0].message.subject, "Plindor GET failed.");
    EXPECT_NE(asking.log.back().find("Log in to source control?"), std::string::npos);
}

TEST_F(MailRequestsTest, AMissingRequestFolderFailsTheLookWithoutMail) {
    // With the request folder gone, the look fails: Tick returns false, no mail is sent, and the
    // log says the requests cannot be read.
    std::filesystem::remove_all(builder);
    EXPECT_FALSE(Tick());
    EXPECT_TRUE(Outbox().empty());
    ASSERT_FALSE(host.log.empty());
    EXPECT_NE(host.log.back().find("Email requests cannot be read"), std::string::npos);
}

TEST(MailRequestText, ControlCharactersAreEscapedAndPathsCutToTheirNames) {
    // One text with its expected form after each of the two functions.
    struct Case {
        const char* text;
        const char* escaped;
        const char* withoutFolders;
    };
    // EscapeControls writes CR, LF, tab, ESC and DEL as \x and two upper-case hex digits; byte
    // 0xE9 and printable text stay as they are. WithoutFolders cuts drive, UNC and slash paths,
    // quoted or not, to their last segment; "C:\Out\" becomes "Out". "a:b" and "x\y", which are
    // not paths, stay untouched.
    const Case cases[] = {
        {"C:\\Out\r\nBuild Finished succesfully.", "C:\\Out\\x0D\\x0ABuild Finished succesfully.",
         "Out\r\nBuild Finished succesfully."},
        {"tab\there\x1B[2J\x7F", "tab\\x09here\\x1B[2J\\x7F", "tab\there\x1B[2J\x7F"},
        {"Build of 'C:\\My Projects\\Tool.vbp' failed.", "Build of 'C:\\My Projects\\Tool.vbp' failed.",
         "Build of 'Tool.vbp' failed."},
        {"\\\\server\\share\\a.log: gone", "\\\\server\\share\\a.log: gone", "a.log: gone"},
        {"cannot write /tmp/x/VBResult.log (\"/home/a b/c\")",
         "cannot write /tmp/x/VBResult.log (\"/home/a b/c\")", "cannot write VBResult.log (\"c\")"},
        {"into C:\\Out\\", "into C:\\Out\\", "into Out"},
        {"C:\\My Projects\\Tool.vbp failed.", "C:\\My Projects\\Tool.vbp failed.", "Tool.vbp failed."},
        {"no path: a:b, x\\y", "no path: a:b, x\\y", "no path: a:b, x\\y"},
        {"caf\xE9", "caf\xE9", "caf\xE9"},
    };
    for (const auto& c : cases) {
        // Both functions run on the same input, so each row checks them together.
        EXPECT_EQ(EscapeControls(c.text), c.escaped) << c.text;
        EXPECT_EQ(WithoutFolders(c.text), c.withoutFolders) << c.text;
    }
}

TEST_F(MailRequestsTest, TextFromTheMailCannotWriteALineOfItsOwn) {
    // The PATH value carries a CRLF and a fake success line. C:\Elsewhere is not under the root,
    // so the request is refused.
    store.Deliver(builder, Request("BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,PATH C:\\Elsewhere\r\n"
                                   "Build Finished succesfully.,"));
    ASSERT_TRUE(Tick());
    std::string log;
    for (const auto& line : host.log) {
        // No log line may contain CR or LF, so mail text cannot start a log line of its own.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        log += line + "\n";
    }
    // The refused path appears escaped, with the trailing backslash the parser adds after the
    // whole value.
    EXPECT_NE(log.find("refused: C:\\Elsewhere\\x0D\\x0ABuild Finished succesfully.\\ is not below"),
              std::string::npos)
        << log;
    ASSERT_EQ(Outbox().size(), 1u);
    // The refusal reply does not repeat the mail's text.
    EXPECT_EQ(Outbox()[0].message.body.find("Build Finished"), std::string::npos) << "replies quote nothing";
}

TEST_F(MailRequestsTest, TheSubjectIsComparedAsItArrived) {
    // The trailing blank makes the subject differ, so this mail stays unread and unserved.
    store.Deliver(builder,
                  Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "ann@example.org", "build request "));
    // A header line broken by CRLF and a blank is unfolded by the mail standard to "build
    // request", which matches, so this one is served.
    store.Deliver(builder,
                  Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "ann@example.org", "build\r\n request"));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Unread(), (std::vector<bool>{true, false})) << "a trailing blank makes another subject";
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(MailRequestsTest, AMailOverTheSizeLimitIsRefusedUnparsedAndLoggedOnce) {
    // A default-constructed clsOptions already reports the default limit, before LoadSettings
    // runs.
    EXPECT_EQ(clsOptions().MailSizeLimit(), clsOptions::DefaultMailSizeLimit) << "before loading too";
    // An empty, zero or non-numeric stored value falls back to the default; "1" and "2048" are
    // taken as they are.
    for (const auto& [stored, limit] :
         std::vector<std::pair<const char*, int>>{{"", clsOptions::DefaultMailSizeLimit},
                                                  {"0", clsOptions::DefaultMailSizeLimit},
                                                  {"x", clsOptions::DefaultMailSizeLimit},
                                                  {"1", 1},
                                                  {"2048", 2048}}) {
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "MailSizeLimit", stored);
        clsOptions loaded;
        loaded.LoadSettings();
        EXPECT_EQ(loaded.MailSizeLimit(), limit) << stored;
    }

    // The limit counts kilobytes: 1 means 1024 bytes. The 2000 blanks push the first mail over it,
    // while the second mail's headers and body stay under.
    options.SetMailSizeLimit(1); // kilobytes
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp," + std::string(2000, ' ')));
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    // Two Ticks: the refused mail is marked read on the first, so the second finds nothing and
    // logs nothing. That is why the refusal line is counted exactly once.
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Unread(), (std::vector<bool>{false, false}));
    EXPECT_EQ(host.calls.size(), 1u) << "only the small request is served";
    EXPECT_EQ(Outbox().size(), 1u);
    const auto refused = std::count_if(host.log.begin(), host.log.end(), [](const std::string& line) {
        return line.find("larger than the limit of 1 KB") != std::string::npos;
    });
    EXPECT_EQ(refused, 1) << "logged once";
}

// A request folder made by hand, with new/ only, as a mail is first dropped into it: the watcher
// completes the folder as a Maildir reader does and serves the request.
TEST_F(MailRequestsTest, ARequestFolderWithNewOnlyIsCompletedAndServed) {
    // Only new/ is left, as when a mail is dropped into a fresh folder by hand.
    std::filesystem::remove_all(builder / "cur");
    std::filesystem::remove_all(builder / "tmp");
    std::ofstream(builder / "new" / "request.eml", std::ios::binary)
        << Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,");
    // The look first makes the missing cur/ and tmp/ folders; the tmp/ check below confirms that,
    // and then the request is served.
    ASSERT_TRUE(Tick());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"get c:\\src\\tool\\tool.vbp"}));
    EXPECT_EQ(Outbox().size(), 1u);
    EXPECT_EQ(Unread(), (std::vector<bool>{false}));
    EXPECT_TRUE(std::filesystem::is_directory(builder / "tmp"));

    // A folder that cannot be completed is not read, and the log says why.
    std::filesystem::remove_all(builder / "cur");
    // A regular file named cur blocks the folder from being made. The look returns false with one
    // log line ending in the system's "File exists" error.
    std::ofstream(builder / "cur") << "not a folder";
    host.log.clear();
    EXPECT_FALSE(Tick());
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "Email requests cannot be read: The mail folder Builder has no cur folder, and "
                           "it cannot be made: File exists.");
}

// A mail tells its size up to 2 GiB - 1 bytes: the largest limit stays below that, so that a mail
// larger still is refused without being read.
TEST_F(MailRequestsTest, TheSizeLimitStaysBelowTheLargestSizeAMailTells) {
    // 2097151 KB is 2147482624 bytes, which still fits in 2^31 - 1 = 2147483647, while 2097152 KB
    // is exactly 2^31. Every stored value from 2097152 up, including "1e300", is clamped to
    // MaxMailSizeLimit.
    for (const auto& [stored, limit] :
         std::vector<std::pair<const char*, int>>{{"2097151", clsOptions::MaxMailSizeLimit},
                                                  {"2097152", clsOptions::MaxMailSizeLimit},
                                                  {"2147483647", clsOptions::MaxMailSizeLimit},
                                                  {"1e300", clsOptions::MaxMailSizeLimit}}) {
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "MailSizeLimit", stored);
        clsOptions loaded;
        loaded.LoadSettings();
        EXPECT_EQ(loaded.MailSizeLimit(), limit) << stored;
    }
    // The setter clamps too, not only LoadSettings.
    options.SetMailSizeLimit(INT32_MAX);
    ASSERT_EQ(options.MailSizeLimit(), clsOptions::MaxMailSizeLimit);

    const auto huge = store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    // 2^32 + 1 = 4294967297 bytes is above any size the limit allows. The file is extended without
    // writing data, and it is refused by size alone: no host call follows.
    std::filesystem::resize_file(huge, (std::uintmax_t{1} << 32) + 1); // sparse: nothing is written
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Unread(), (std::vector<bool>{false}));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::string& line) {
                                // Logged once, with the clamped limit in kilobytes.
                                return line.find("larger than the limit of 2097151 KB") != std::string::npos;
                            }),
              1);
}

// Three build managers watching one inbox, each looking while another serves a request (a get here
// starts the next watcher's look): each request is served once, and a watcher that finds a request
// taken passes it over without a word.
TEST_F(MailRequestsTest, SeveralWatchersServeEachRequestOnce) {
    class Watcher : public FakeHost {
    public:
        // Run once, during this watcher's first get. std::exchange clears it first, so later gets
        // do not repeat the nested look.
        std::function<void()> whileServing;
        bool GetLatestVersion(const std::string& project) override {
            if (auto next = std::exchange(whileServing, nullptr))
                next();
            return FakeHost::GetLatestVersion(project);
        }
    };
    // Three watchers share the one store and options, each with its own host records.
    Watcher watchers[3];
    std::vector<std::unique_ptr<MailRequests>> requests;
    for (auto& watcher : watchers)
        requests.push_back(std::make_unique<MailRequests>(watcher, options));
    const auto tick = [&](int which) { EXPECT_TRUE(requests[which]->Tick(application, nameSpace)); };
    // Watcher 0's first get starts watcher 1's look, and watcher 1's first get starts watcher 2's.
    // Watcher 2 then serves the four requests still untaken. Watcher 1 returns and finds the rest
    // taken, and so does watcher 0. That gives gets of 1 + 1 + 4 = 6.
    watchers[0].whileServing = [&] { tick(1); };
    watchers[1].whileServing = [&] { tick(2); };
    for (int i = 0; i < 6; ++i)
        store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    tick(0);
    std::size_t gets = 0;
    for (const auto& watcher : watchers) {
        gets += watcher.calls.size();
        for (const auto& line : watcher.log)
            EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    }
    EXPECT_EQ(gets, 6u);
    EXPECT_EQ(watchers[1].calls.size(), 1u) << "the second watcher served one and found the rest taken";
    EXPECT_EQ(Outbox().size(), 6u);
    EXPECT_EQ(Unread(), std::vector<bool>(6, false));
}

// A request left taken by a watcher that stopped while serving it (unread and flagged) is answered,
// once, as interrupted by the next watcher that starts; the looks pass it over and serve the rest.
TEST_F(MailRequestsTest, ARequestLeftTakenIsAnsweredOnceAsInterrupted) {
    // This request is flagged below while still unread, which is how one left taken looks.
    store.Deliver(builder, Request("BUILD,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "bob@example.org"));
    // Mails that no look takes, flagged by a person: another subject, and one over the size limit.
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,", "ann@example.org", "Lunch?"));
    // 2048 bytes of body against the 1 KB limit set next.
    store.Deliver(builder, Request(std::string(2048, 'x') + ","));
    options.SetMailSizeLimit(1);
    auto left = store.List(builder);
    // The indexes are this request plus the two mails no look takes: the other subject and the
    // oversized one.
    for (const std::size_t flagged : {0, 2, 3})
        store.SetFlagged(left[flagged], true);
    // The look passes over every flagged, unread mail: only the second sender's GET is served. The
    // oversized mail is left unread here, unlike an unflagged one, which would be marked read.
    ASSERT_TRUE(Tick());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"get c:\\src\\tool\\tool.vbp"}));
    // Two starts, to show that the second finds nothing left to answer.
    for (int start = 0; start < 2; ++start)
        MailRequests(host, options).AnswerInterrupted(application, nameSpace);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(host.calls.size(), 1u) << "the interrupted request is not served again";
    const auto sent = Outbox();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].message.subject, "Your request was interrupted.");
    EXPECT_NE(sent[1].raw.find("To: ann@example.org"), std::string::npos) << sent[1].raw;
    EXPECT_EQ(sent[1].message.body,
              "This is the Plindor auto-response\r\nYour project request was unsuccesfull"
              "\r\n\r\nReason : Plindor stopped while it served your request\r\n\r\n"
              "Please send your request again.\r\n\r\n");
    // The first two are read. The other subject and the oversized mail stay unread and flagged,
    // because only the interrupted request is answered and has its flag cleared.
    EXPECT_EQ(Unread(), (std::vector<bool>{false, false, true, true}));
    std::vector<bool> flagged;
    for (const auto& message : store.List(builder))
        flagged.push_back(message.flagged);
    EXPECT_EQ(flagged, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(host.log.back(), "Email Request from ann@example.org was interrupted: answered so");
}

// A watcher that starts while another serves a request finds it held: it leaves it to the watcher
// that serves it, whose reply is the only one.
TEST_F(MailRequestsTest, AWatcherStartingDuringARequestLeavesItToItsServer) {
    // Runs a nested action during its first get, as Watcher does above.
    class Serving : public FakeHost {
    public:
        std::function<void()> whileServing;
        bool GetLatestVersion(const std::string& project) override {
            if (auto next = std::exchange(whileServing, nullptr))
                next();
            return FakeHost::GetLatestVersion(project);
        }
    } serving;
    // While the request is being served, a second MailRequests over another host runs its start-up
    // answer.
    serving.whileServing = [&] { MailRequests(host, options).AnswerInterrupted(application, nameSpace); };
    store.Deliver(builder, Request("GET,PROJECT C:\\Src\\Tool\\Tool.vbp,"));
    ASSERT_TRUE(MailRequests(serving, options).Tick(application, nameSpace));
    const auto sent = Outbox();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.subject, "Plindor GET succeeded.");
    // The second host logs nothing: a request held by its server is neither answered nor
    // mentioned.
    EXPECT_TRUE(host.log.empty()) << host.log.front();
    EXPECT_EQ(serving.log.back(), "Email Request from ann@example.org answered: Plindor GET succeeded.");
    EXPECT_EQ(Unread(), std::vector<bool>{false});
    // When the reply is done, the request is read and its flag is cleared.
    EXPECT_FALSE(store.List(builder).at(0).flagged);
}

// The window's look at the inbox when another reader takes a request during the look: the look
// passes it over and ends as usual (Build enabled, the normal pointer, the timer on).
class MailWindowTest : public builder_test::WindowTest {};

TEST_F(MailWindowTest, ARequestTakenByAnotherReaderDuringTheLookIsPassedOver) {
    mail::RegisterOutlookAutomation();
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto folder = store.CreateFolder({"Inbox", "Builder"});
    // Two identical requests whose PATH C:\Windows lies outside the root. Each is refused and
    // answered without a build.
    for (const char* name : {"1.request.eml", "2.request.eml"})
        std::ofstream(folder / "new" / name, std::ios::binary)
            << "From: Ann <ann@example.org>\r\nSubject: build request\r\n\r\n"
               "BUILD,PROJECT C:\\Work\\vb6\\DemoLib\\DemoLib.vbp,PATH C:\\Windows,\r\n";
    // Sending the first reply is when the other reader takes the second request.
    const auto sendmail = machine.Path() / "other-reader.sh";
    // The script discards the message from stdin, then moves the second request from new/ to cur/
    // with the Maildir seen flag. At the moment of the first reply, another reader has taken it.
    std::ofstream(sendmail) << "#!/bin/sh\ncat >/dev/null\nmv '"
                            << (folder / "new" / "2.request.eml").string() << "' '"
                            << (folder / "cur" / "2.request.eml:2,S").string() << "'\n";
    std::filesystem::permissions(sendmail, std::filesystem::perms::owner_all);
    win::Registry::SetString(win::HKEY_CURRENT_USER, "Software\\Tamsik\\Mail", "Sendmail",
                             "Z:" + sendmail.string());

    // The window is shown, the project is loaded and the inbox menu is switched on before a single
    // timer tick runs the look.
    auto& window = ui::Default<frmBuilder>();
    window.Show(ui::vbModeless);
    window.LoadProject("Demo.bpf");
    window.mnuToolsInBox_Click();
    ASSERT_TRUE(window.mnuToolsInBox.Checked());
    window.tmrOutlook_Timer();
    // After the look, the window is back at rest: Build enabled, the default pointer, the timer
    // still on.
    EXPECT_TRUE(window.mnuFileBuild.Enabled());
    EXPECT_EQ(window.MousePointer(), ui::vbDefault);
    EXPECT_TRUE(window.tmrOutlook.Enabled());
    EXPECT_TRUE(window.mnuToolsInBox.Checked());
    std::string log;
    // The build manager's log files are read only to explain a failing count below.
    for (const auto& name : win::ListDir(window.msLogPath + "\\*.log"))
        log += ReadFile(window.msLogPath + "\\" + name);
    // Only the first request is answered; the one taken mid-look gets no reply, and both end up
    // read.
    EXPECT_EQ(store.Messages(store.Root() / "Outbox").size(), 1u) << "the taken request is not answered\n"
                                                                  << log;
    for (const auto& message : store.Messages(folder))
        EXPECT_FALSE(message.unread) << message.file;
}

// A build manager killed while it builds a request: the next one that watches the inbox answers the
// request, once, that it was interrupted; also when the VB program it started lives on.
TEST_F(MailWindowTest, ARequestWhoseBuildManagerWasKilledIsAnsweredByTheNext) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto folder = store.CreateFolder({"Inbox", "Builder"});
    const auto vb = machine.DriveC() / "VB" / "vb6ide.exe";
    std::filesystem::create_directories(vb.parent_path());
    const auto lingering = machine.Path() / "vb.pid";
    // One request file with the VB program that serves it.
    struct Case {
        const char* name;
        std::string program; // the VB program: it kills the build manager that started it
    };
    // The first program just kills its parent. The second writes its pid, kills its parent, then
    // stays alive with all three streams detached, so a lingering child does not hold up the next
    // build manager.
    const Case cases[] = {
        {"1.request.eml", "#!/bin/sh\nkill -9 $PPID\n"},
        {"2.request.eml", "#!/bin/sh\necho $$ >" + vb6ide::test::Quote(lingering.string()) +
                              "\nkill -9 $PPID\nexec sleep 600 </dev/null >/dev/null 2>&1\n"},
    };
    // The same command line for every run: the answers given to its dialogs and the inbox watch to
    // perform.
    const std::vector<std::string> watch = {"--answer", "OK",   "Demo.bpf",     "--answer",
                                            "No",       "--do", "watch inbox 1"};
    // The error_code form turns a missing Outbox into an empty list instead of an exception.
    const auto sent = [&] {
        std::error_code ec;
        return std::filesystem::exists(store.Root() / "Outbox", ec) ? store.Messages(store.Root() / "Outbox")
                                                                    : std::vector<mail::Message>();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::filesystem::remove_all(store.Root() / "Outbox");
        std::ofstream(folder / "new" / c.name, std::ios::binary)
            << "From: Ann <ann@example.org>\r\nSubject: build request\r\n\r\n"
               "BUILD,PROJECT C:\\Work\\vb6\\DemoLib\\DemoLib.vbp,\r\n";
        std::ofstream(vb) << c.program;
        std::filesystem::permissions(vb, std::filesystem::perms::owner_all);
        const auto killed =
            vb6ide::test::RunProgram(PLINDOR_PROGRAM, watch, machine.DriveC() / "Work" / "builder");
        // The build manager must have died; a zero exit would mean the request finished normally.
        EXPECT_NE(killed.exitCode, 0) << killed.output;
        // Its destructor runs at the end of each round, after the next runs are checked, and kills
        // the lingering program by the pid in its file.
        struct Ended { // the VB program that lives on, once the next build managers have run
            std::filesystem::path pidFile;
            ~Ended() {
                std::ifstream in(pidFile);
                // Nothing is killed unless a positive pid was read; kill with 0 or a negative pid
                // would signal a whole process group or every process.
                if (pid_t pid = 0; in >> pid && pid > 0)
                    ::kill(pid, SIGKILL);
            }
        } ended{lingering};
        // The killed run sent nothing, so any reply found below comes from a later run.
        EXPECT_TRUE(sent().empty());
        // Two more runs: the first answers the request as interrupted, and the second must not
        // answer it again.
        for (int run = 0; run < 2; ++run) {
            const auto next =
                vb6ide::test::RunProgram(PLINDOR_PROGRAM, watch, machine.DriveC() / "Work" / "builder");
            EXPECT_EQ(next.exitCode, 0) << next.output;
        }
        const auto replies = sent();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].subject, "Your request was interrupted.");
        for (const auto& request : store.List(folder))
            EXPECT_FALSE(request.unread) << request.file;
    }
}

// A build manager that starts while another builds a request (the VB program starts it) leaves the
// request to the one that builds it: the one reply is the build's.
TEST_F(MailWindowTest, ABuildManagerStartingDuringABuildLeavesTheRequestToIt) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto folder = store.CreateFolder({"Inbox", "Builder"});
    std::ofstream(folder / "new" / "1.request.eml", std::ios::binary)
        << "From: Ann <ann@example.org>\r\nSubject: build request\r\n\r\n"
           "BUILD,PROJECT C:\\Work\\vb6\\DemoLib\\DemoLib.vbp,\r\n";
    const auto work = machine.DriveC() / "Work" / "builder";
    const std::vector<std::string> watch = {"--answer", "OK",   "Demo.bpf",     "--answer",
                                            "No",       "--do", "watch inbox 1"};
    const auto vb = machine.DriveC() / "VB" / "vb6ide.exe";
    const auto next = machine.Path() / "next.txt";
    std::filesystem::create_directories(vb.parent_path());
    {
        using vb6ide::test::Quote;
        // The fake VB program starts a second build manager in the work folder with the same
        // arguments, waits for it with its output in next.txt, and then runs the real compiler
        // with the arguments it was given.
        std::ofstream script(vb);
        script << "#!/bin/sh\n(cd " << Quote(work.string()) << " && exec " << Quote(PLINDOR_PROGRAM);
        for (const auto& arg : watch)
            script << " " << Quote(arg);
        script << ") >" << Quote(next.string()) << " 2>&1 </dev/null\nexec " << Quote(VB6IDE_PROGRAM)
               << " \"$@\"\n";
    }
    std::filesystem::permissions(vb, std::filesystem::perms::owner_all);
    const auto first = vb6ide::test::RunProgram(PLINDOR_PROGRAM, watch, work);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    // The file proves the second build manager actually ran during the first one's build.
    ASSERT_TRUE(std::filesystem::exists(next)) << "the VB program started no build manager";
    const auto replies = store.Messages(store.Root() / "Outbox");
    // next.txt is read back through a "Z:" path only to show the second run's output on failure.
    ASSERT_EQ(replies.size(), 1u) << ReadFile("Z:" + next.string());
    EXPECT_EQ(replies[0].subject, "Your Build was successfull.") << ReadFile("Z:" + next.string());
    // The single reply is the build's own success, with its one built file attached.
    EXPECT_EQ(replies[0].attachments.size(), 1u);
    const auto request = store.List(folder).at(0);
    EXPECT_FALSE(request.unread);
    EXPECT_FALSE(request.flagged);
}

// A request served by the compiler itself (the development environment's program at C:\VB).
class MailBuildTest : public MailWindowTest {
protected:
    // The compiler is linked at C:\VB\vb6ide.exe, where the build manager runs it. The GUID
    // reader, the automation objects and one allowed sender follow.
    void SetUp() override {
        MailWindowTest::SetUp();
        std::filesystem::create_directories(machine.DriveC() / "VB");
        std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
        com::RegisterGuidReader();
        mail::RegisterOutlookAutomation();
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    }
};

// A project whose ExeName32 leads out of the output folder: the compiler writes the file there by
// its name alone, and the reply attaches that file, never the one the path names.
TEST_F(MailBuildTest, TheReplyAttachesTheFileTheBuildWrote) {
    // The project's ExeName32 climbs two folders up, to where a file with distinctive text is
    // placed.
    const std::string project = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    ASSERT_EQ(SetVBPValue(project, "ExeName32", "\"..\\..\\secret.txt\""), 0);
    WriteFile("C:\\Work\\secret.txt", "TOP SECRET of the build machine");
    const auto store = mail::MailStore::OfMachine();
    // The project path in the request is relative and in lower case.
    store.Deliver(store.CreateFolder({"Inbox", "Builder"}),
                  "From: ann@example.org\r\nSubject: build request\r\n\r\n"
                  "BUILD,PROJECT ..\\vb6\\demolib\\demolib.vbp,\r\n");
    auto& window = ui::Default<frmBuilder>();
    window.Show(ui::vbModeless);
    window.LoadProject("Demo.bpf");
    window.mnuToolsInBox_Click();
    window.tmrOutlook_Timer();
    const auto replies = store.Messages(store.Root() / "Outbox");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].subject, "Your Build was successfull.");
    ASSERT_EQ(replies[0].attachments.size(), 1u);
    // The attachment carries the file name only. Its bytes equal the file in the bin folder and
    // hold none of the text at the path ExeName32 names.
    EXPECT_EQ(replies[0].attachments[0].name, "secret.txt");
    EXPECT_EQ(replies[0].attachments[0].bytes, ReadFile("C:\\Work\\vb6\\bin\\secret.txt"));
    EXPECT_EQ(replies[0].attachments[0].bytes.find("TOP SECRET"), std::string::npos);
}

// Three programs started at once on one inbox: every request is answered once, and none stops.
TEST_F(MailWindowTest, ThreeProgramsWatchingOneInboxAnswerEachRequestOnce) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto folder = store.CreateFolder({"Inbox", "Builder"});
    // 40 requests, each with a PATH outside the root, so each is answered without a build.
    constexpr int requests = 40;
    for (int i = 0; i < requests; ++i)
        std::ofstream(folder / "new" / (std::to_string(100 + i) + ".request.eml"), std::ios::binary)
            << "From: Ann <ann@example.org>\r\nSubject: build request\r\n\r\n"
               "BUILD,PROJECT C:\\Work\\vb6\\DemoLib\\DemoLib.vbp,PATH C:\\Windows,\r\n";
    const auto program = machine.DriveC() / "Tools" / "plindor";
    std::error_code linkError;
    // A hard link to the program, or a copy where linking fails, puts it under C:\Tools for all
    // three runs.
    std::filesystem::create_hard_link(PLINDOR_PROGRAM, program, linkError);
    if (linkError)
        std::filesystem::copy_file(PLINDOR_PROGRAM, program);
    std::vector<std::future<vb6ide::test::Run>> runs;
    runs.reserve(3);
    // Three build managers start at once on separate threads, each watching the same inbox.
    for (int i = 0; i < 3; ++i)
        runs.push_back(std::async(std::launch::async, [&] {
            return vb6ide::test::RunProgram(
                program.string(), {"--answer", "OK", "Demo.bpf", "--answer", "No", "--do", "watch inbox 2"},
                machine.DriveC() / "Work" / "builder");
        }));
    for (auto& run : runs) {
        const auto result = run.get();
        // Every run must exit normally and print no filesystem error from a collision with another
        // run.
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find("filesystem error"), std::string::npos) << result.output;
    }
    // Exactly 40 replies: each request is answered once across the three programs, and every
    // request ends up read.
    EXPECT_EQ(store.List(store.Root() / "Outbox").size(), static_cast<std::size_t>(requests));
    for (const auto& message : store.List(folder))
        EXPECT_FALSE(message.unread) << message.file;
}

} // namespace
