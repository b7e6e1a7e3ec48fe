/*
 * Watches a mail folder for build requests and serves each one through a MailRequestHost. Tick
 * lists the folder, passes over read, flagged, oversized or off-subject items, and hands the rest
 * to Serve. Serve checks the sender, flags the item to take it, and runs Handle with a NobodyUser
 * in place, so a dialog is refused and recorded rather than shown. Handle parses the body,
 * resolves and checks the project, gets and builds through the host, writes the reply, marks the
 * item answered and only then sends. Watchers coordinate through each item's read and flag marks,
 * and AnswerInterrupted answers items a stopped run left flagged and unread.
 */
#include "builder/MailRequests.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "builder/FileNames.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/User.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

constexpr long olFolderInbox = 6;
constexpr long olMailItem = 0;
constexpr long olNoFlag = 0;
constexpr long olFlagMarked = 2;
// Line break used in every mail body built here.
const std::string CrLf = "\r\n";

// Get, Let and Call are thin wrappers over com::CallByName as a property get, a property let and a
// method call; GetObject takes the object out of the returned Variant.
vb::Variant Get(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return com::CallByName(object, name, com::vbGet, std::move(args));
}
vb::ObjectRef GetObject(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return Get(object, name, std::move(args)).Object();
}
void Let(const vb::ObjectRef& object, const char* name, vb::Variant value) {
    com::CallByName(object, name, com::vbLet, {std::move(value)});
}
vb::Variant Call(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return com::CallByName(object, name, com::vbMethod, std::move(args));
}

// The person for the time of a request: nobody is there, so every dialog is refused (Cancel, Abort or
// No where offered) and remembered.
class NobodyUser : public ui::User {
public:
    // Records the prompt, then answers with the first of Cancel, Abort and No that the style's
    // buttons offer; e.g. a Yes/No box gets No. A style offering none of them gets its default
    // answer.
    int MessageBox(const ui::MessageRequest& request) override {
        Refuse(request.Prompt);
        const auto buttons = ui::MessageButtons(request.Style);
        for (const int answer : {ui::vbCancel, ui::vbAbort, ui::vbNo})
            if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end())
                return answer;
        return ui::DefaultAnswer(request.Style);
    }
    // Input and file dialogs come back empty, as if cancelled; a modal form is recorded by its
    // caption and never shown.
    std::optional<std::string> InputBox(const ui::InputRequest& request) override {
        Refuse(request.Prompt);
        return std::nullopt;
    }
    std::optional<std::string> FileDialog(const ui::FileRequest& request) override {
        Refuse(request.Title);
        return std::nullopt;
    }
    void ShowModal(ui::Form& form) override { Refuse(form.Caption()); }
    // No menu item is chosen, and a popup menu is not recorded as refused.
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&) override { return nullptr; }

    const std::vector<std::string>& Refused() const noexcept { return m_refused; }

private:
    void Refuse(const std::string& what) { m_refused.push_back(what); }
    std::vector<std::string> m_refused;
};

// The part's text after its first blank, trimmed: "PATH C:\Out" gives "C:\Out". A part with no
// blank is kept whole, trimmed.
std::string PartAfterBlank(const std::string& part) {
    const auto blank = part.find(' ');
    return vb::Trim(blank == std::string::npos ? part : part.substr(blank + 1));
}

// A character that ends a path in running text: a quote, a ":" (a drive's own comes first), one that
// no file name holds, or a control character.
bool EndsPath(char c) {
    return c == '\'' || c == '"' || c == ':' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?' ||
           static_cast<unsigned char>(c) < 32;
}

// The length of the path start at text[i] ("C:\" 3, "\\" 2, a native "/" 1), or 0.
std::size_t PathStartAt(std::string_view text, std::size_t i) {
    // at() answers '\0' past the end, so the look-ahead needs no bounds checks. At the text's
    // start, 'before' counts as a blank.
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    const char before = i == 0 ? ' ' : text[i - 1];
    // A drive letter glued to a word ("xC:\") does not start a path, because the character before
    // it must not be a letter or digit.
    if (std::isalpha(static_cast<unsigned char>(at(i))) && at(i + 1) == ':' &&
        win::IsPathSeparator(at(i + 2)) && !std::isalnum(static_cast<unsigned char>(before)))
        return 3;
    if (at(i) == '\\' && at(i + 1) == '\\')
        return 2;
    // A "/" starts a path only after a blank, a line break, a quote or an opening bracket, so
    // "and/or" is left alone.
    if (at(i) == '/' && std::string_view(" \t\r\n'\"([").find(before) != std::string_view::npos)
        return 1;
    return 0;
}

// The last name of a path; a path that ends in separators gives its last folder's name.
std::string_view LastName(std::string_view path) {
    // Trailing separators are dropped first: "C:\Out\Tool\" gives "Tool".
    while (!path.empty() && win::IsPathSeparator(path.back()))
        path.remove_suffix(1);
    return win::FileNameOf(path);
}

// The largest mail read, in bytes: below the largest size an item tells (clsOptions).
std::int64_t SizeLimit(const clsOptions& options) {
    // The option counts kilobytes: 512 gives 524288 bytes. The product is taken in 64 bits.
    return std::int64_t{1024} * options.MailSizeLimit();
}

// A request's subject, compared as it arrived.
bool IsRequestSubject(const vb::Variant& subject) {
    return vb::LCase(vb::CStr(subject)) == "build request";
}

// The store's answers for a mail that another reader moved since the folder was listed, or holds
// while it serves it (a let of FlagStatus olFlagMarked).
bool TakenByAnother(const vb::Error& error) {
    return error.Number() == vb::err::FileNotFound || error.Number() == vb::err::PermissionDenied;
}

} // namespace

// Copies the text a character at a time. At each path start it scans to the first EndsPath
// character and writes only the scanned path's last name. Blanks do not end a path, so "failed:
// C:\Src\Tool.vbp not found" gives "failed: Tool.vbp not found".
std::string WithoutFolders(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = PathStartAt(text, i);
        if (start == 0) {
            out += text[i++];
            continue;
        }
        std::size_t end = i + start;
        while (end < text.size() && !EndsPath(text[end]))
            ++end;
        out += LastName(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// Only parts before the last one are read (i + 1 < size). "GET,BUILD" splits into 2 parts and sets
// Get alone, while "GET,BUILD," sets both. A later PATH or PROJECT part overwrites an earlier one.
MailRequest ParseRequestBody(const std::string& body) {
    MailRequest request;
    const auto parts = vb::Split(body, ",");
    request.Parts = static_cast<int>(parts.size());
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        // substr(0, 3) of a shorter part is the whole part, and a leading blank shifts the
        // letters: " GET" reads as " GE" and matches nothing.
        const std::string command = vb::UCase(part.substr(0, 3));
        if (command == "GET") {
            request.Get = true;
        } else if (command == "BUI") {
            request.Build = true;
        } else if (command == "PAT") {
            request.BuildPath = PartAfterBlank(part);
            if (!request.BuildPath.empty() && request.BuildPath.back() != '\\')
                request.BuildPath += '\\';
        } else if (command == "PRO") {
            std::string project = PartAfterBlank(part);
            // Every quote is removed, wherever it stands, and the name is then cut at its first
            // line feed. "PROJECT "C:\a.vbp"\r\nthanks" gives C:\a.vbp.
            project.erase(std::remove(project.begin(), project.end(), '"'), project.end());
            if (const auto lf = project.find('\n'); lf != std::string::npos) {
                project.resize(lf);
                if (!project.empty() && project.back() == '\r')
                    project.pop_back();
            }
            request.Project = project;
        }
    }
    return request;
}

// Both paths are made absolute and canonical, with ".." resolved, then lower-cased, and the folder
// is taken relative to the root. Root C:\Out with folder C:\Out\Tool gives "tool", which is under.
// C:\Other gives "..\other", which is not. The root itself gives ".", which counts as under. An
// empty relative path, where the two cannot be related, counts as not under. Conversion or file
// system errors answer false.
bool IsFolderUnder(const std::string& folder, const std::string& root) {
    if (vb::Trim(root).empty() || vb::Trim(folder).empty())
        return false;
    try {
        // Windows paths name the same folder whatever their case.
        const auto normal = [](const std::string& path) {
            const auto full =
                std::filesystem::weakly_canonical(std::filesystem::absolute(win::ToNative(path)));
            return std::filesystem::path(vb::LowerAscii(full.string()));
        };
        const auto relative = normal(folder).lexically_relative(normal(root));
        return !relative.empty() && *relative.begin() != "..";
    } catch (const vb::Error&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
}

// Lives in Serve, outside Handle's try, so Serve can still see after an exception what Handle had
// done, above all whether the item was already marked answered.
struct MailRequests::Outcome {
    MailRequest request;
    std::string project; // the member's key once the project is found
    bool success{true};
    bool compiled{false};
    bool answered{false}; // marked read: answered, or about to be
    vb::ObjectRef reply;
};

// The request folder is the inbox's subfolder "Builder". Both callers wrap this in a try that
// catches vb::Error.
vb::ObjectRef MailRequests::RequestItems(const vb::ObjectRef& nameSpace) {
    const auto inbox = Call(nameSpace, "GetDefaultFolder", {vb::Variant(olFolderInbox)}).Object();
    const auto folder = Call(GetObject(inbox, "Folders"), "Item", {vb::Variant("Builder")}).Object();
    return GetObject(folder, "Items");
}

bool MailRequests::Tick(const vb::ObjectRef& application, const vb::ObjectRef& nameSpace) {
    Status("Checking for Email Requests");
    vb::ObjectRef items;
    long count = 0;
    try {
        items = RequestItems(nameSpace);
        // Count is read once. Positions run from 1 to it, and marking an item read or flagged
        // keeps it at its position in the list.
        count = vb::CLng(Get(items, "Count"));
    } catch (const vb::Error& error) {
        Log("Email requests cannot be read: " + error.Description());
        Status("Idle");
        return false;
    }
    const std::int64_t limit = SizeLimit(m_options);
    for (long position = 1; position <= count; ++position) {
        vb::ObjectRef item;
        try {
            // The unread flag and the size come from the folder; only then is the mail itself read.
            item = Call(items, "Item", {vb::Variant(position)}).Object();
            // A flagged request is being served, or its serving was interrupted (AnswerInterrupted).
            if (!vb::CBool(Get(item, "UnRead")) || vb::CLng(Get(item, "FlagStatus")) == olFlagMarked)
                continue;
            if (const std::int64_t size = vb::CLng(Get(item, "Size")); size > limit) {
                // Logged only when this watcher's mark succeeds, so a watcher that loses the race
                // for the mark stays silent.
                if (MarkRead(item, "Email item " + std::to_string(position)))
                    Log("Ignored an Email of " + std::to_string(static_cast<long long>(size)) +
                        " bytes: larger than the limit of " + std::to_string(m_options.MailSizeLimit()) +
                        " KB");
                continue;
            }
            if (!IsRequestSubject(Get(item, "Subject")))
                continue;
        } catch (const vb::Error& error) {
            if (!TakenByAnother(error))
                Log("Email item " + std::to_string(position) + " cannot be read: " + error.Description());
            continue;
        }
        // Outside the try: Serve catches and logs its own failures.
        Serve(application, item);
    }
    Status("Idle");
    return true;
}

bool MailRequests::MarkRead(const vb::ObjectRef& item, const std::string& what) {
    return SetUnlessTaken(item, "UnRead", vb::Variant(false), what + " cannot be marked read: ");
}

bool MailRequests::Take(const vb::ObjectRef& item, const std::string& what) {
    return SetUnlessTaken(item, "FlagStatus", vb::Variant(olFlagMarked), what + " cannot be flagged: ");
}

bool MailRequests::SetUnlessTaken(const vb::ObjectRef& item, const char* property, const vb::Variant& value,
                                  const std::string& failure) {
    try {
        Let(item, property, value);
        return true;
    } catch (const vb::Error& error) {
        if (!TakenByAnother(error))
            Log(failure + error.Description());
        return false;
    }
}

bool MailRequests::MarkAnswered(const vb::ObjectRef& item, const std::string& what) {
    // Read is set first, so a flag that then cannot be cleared leaves an item that neither Tick
    // nor AnswerInterrupted takes up again. Both of them look only at unread items.
    if (!MarkRead(item, what))
        return false;
    try {
        Let(item, "FlagStatus", vb::Variant(olNoFlag));
    } catch (const vb::Error& error) {
        // read is what counts: the request is answered
        Log(what + " keeps its flag: " + error.Description());
    }
    return true;
}

void MailRequests::Log(const std::string& text) {
    m_host.WriteLog(EscapeControls(text));
}

void MailRequests::Status(const std::string& text) {
    m_host.SetStatus(EscapeControls(text));
}

void MailRequests::Serve(const vb::ObjectRef& application, const vb::ObjectRef& item) {
    std::string sender;
    try {
        sender = vb::CStr(Get(item, "SenderEmailAddress"));
    } catch (const vb::Error& error) {
        if (!TakenByAnother(error))
            Log("Email Request cannot be read: " + error.Description());
        return;
    }
    // The label keeps an all-blank sender as it arrived. The check below trims it, so such a mail
    // is marked read and ignored.
    const std::string what = sender.empty() ? "An Email Request" : "Email Request from " + sender;
    if (vb::Trim(sender).empty()) {
        if (MarkRead(item, what))
            Log("Ignored an Email Request: its From address cannot be read");
        return;
    }
    if (!m_options.IsAllowedSender(sender)) {
        if (MarkRead(item, what))
            Log("Ignored Email Request from " + sender + ": the sender is not allowed");
        return;
    }
    // A false here means another watcher has the item, or the failure was already logged. Either
    // way the request is left alone.
    if (!Take(item, what))
        return;
    NobodyUser nobody;
    Outcome outcome;
    bool failed = false;
    try {
        // The scope puts NobodyUser in place only while Handle runs. The refused dialogs are
        // logged after it has ended.
        ui::UserScope scope(nobody);
        Handle(application, item, sender, outcome);
    } catch (const vb::Error& error) {
        Log("Email Request from " + sender + " failed: " + error.Description());
        failed = true;
    }
    for (const auto& refused : nobody.Refused())
        Log("Email Request from " + sender + " met a dialog nobody could answer: " + refused);
    // The error mail goes only if the item is already marked answered or can be marked now. A
    // request that another watcher took meanwhile gets none.
    if (failed && (outcome.answered || MarkAnswered(item, what)))
        SendErrorMail(application, sender);
}

void MailRequests::Handle(const vb::ObjectRef& application, const vb::ObjectRef& item,
                          const std::string& sender, Outcome& outcome) {
    const std::string body = vb::CStr(Get(item, "Body"));
    // The reply is created and addressed before the body is parsed, so it exists on every path
    // that reaches the send.
    outcome.reply = Call(application, "CreateItem", {vb::Variant(olMailItem)}).Object();
    Call(GetObject(outcome.reply, "Recipients"), "Add", {vb::Variant(sender)});
    MailRequest& request = outcome.request;
    request = ParseRequestBody(body);
    Log("Processing Email Request from " + sender);
    std::string text = "This is the Plindor auto-response" + CrLf + "Your project request was ";

    // Clearing Get and Build makes the get and build steps skip the request and sends the reply's
    // subject down the last branch. A project that is not found gives "...was unsuccesfull" plus
    // its reason, under "Plindor failed to process your request".
    const auto refuse = [&](const std::string& reason, const std::string& logged) {
        request.Get = request.Build = false;
        outcome.success = false;
        text += "unsuccesfull" + CrLf + CrLf + "Reason : " + reason;
        Log("Email Request from " + sender + " refused: " + logged);
    };
    std::string project = request.Project;
    if (project.rfind("$/", 0) == 0) {
        // A spec whose working copy is unknown stays as it is. It then fails the file check below
        // and is refused as not found.
        const std::string local = m_host.GetVSSLocalPath(project);
        if (!local.empty())
            project = local;
    }
    // A path naming a folder is refused even when it exists.
    if (project.empty() || !win::FileExists(project) || win::FolderExists(project)) {
        refuse("Project file not found/specified", "project file not found: " + project);
    } else if ((outcome.project = m_host.FindProject(project)).empty()) {
        refuse("Project is not part of the build project", project + " is not in the build project");
    } else if (!request.BuildPath.empty() && !IsFolderUnder(request.BuildPath, m_host.OutputRoot())) {
        refuse("Output folder not allowed", request.BuildPath + " is not below the output folder");
    }

    if (request.Get) {
        // A failed get sets success to false, so the build below is skipped.
        if (!m_host.GetLatestVersion(outcome.project)) {
            text += "unsuccesfull" + CrLf + CrLf + "Reason : Failed to Get Latest";
            outcome.success = false;
        } else if (!request.Build) {
            text += "succesfull";
        }
    }
    Status("Processing Request from " + sender);
    if (request.Build && outcome.success) {
        outcome.compiled = true;
        // Passing request.Get lets the host apply this request's get flag to this build only.
        if (m_host.MakeProject(outcome.project, request.BuildPath, request.Get)) {
            text += "succesfull";
        } else {
            const std::string reason = m_host.BuildFailure();
            Log("Email Request from " + sender + ": the build of " + outcome.project + " failed" +
                (reason.empty() ? "" : ": " + reason));
            text += "unsuccesfull" + CrLf + CrLf + "Reason : Failed to create binary";
            const std::string folder = request.BuildPath.empty() ? m_host.OutputRoot() : request.BuildPath;
            // A missing output folder is named in preference to the compile's reason. The reason
            // goes out with its folders cut off, and the event log above keeps it whole.
            if (!folder.empty() && !win::FolderExists(folder))
                text += CrLf + "Cause  : The output folder does not exist.";
            else if (!reason.empty())
                text += CrLf + "Cause  : " + WithoutFolders(reason);
            outcome.success = false;
        }
    }

    std::string subject;
    if (request.Build) {
        text += CrLf + CrLf +
                "If your build failed, you will receive a copy of the log-file as an attachment to this "
                "message." +
                CrLf +
                "However, if the build was successfull, the output file will be included as an attachment";
        subject = std::string("Your Build ") + (outcome.success ? "was successfull." : "failed.");
    } else if (request.Get) {
        const std::string ending = outcome.success ? "succeeded." : "failed.";
        text +=
            CrLf + CrLf +
            "Since you have not decided to build a project, this is simply to confirm that your GET request "
            "was processed and " +
            ending;
        subject = "Plindor GET " + ending;
    } else {
        text +=
            CrLf + CrLf +
            "Plindor encountered an error whilst processing your request, and unfortunatley your build/get "
            "has failed";
        subject = "Plindor failed to process your request";
    }
    Let(outcome.reply, "Subject", vb::Variant(subject));
    Let(outcome.reply, "Body", vb::Variant(text + CrLf + CrLf));

    // Attachment failures are logged and the reply still goes. A failure before any compile, such
    // as a refused request or a failed get, attaches nothing.
    if (request.Build) {
        try {
            if (outcome.success) {
                const std::string built = m_host.BuiltFile(outcome.project, request.BuildPath);
                if (built.empty())
                    Log("Email reply to " + sender +
                        " goes without its attachment: the built file does not lie in the folder built into");
                else
                    Call(GetObject(outcome.reply, "Attachments"), "Add", {vb::Variant(built)});
            } else if (outcome.compiled) {
                AttachBuildLog(outcome.reply);
            }
        } catch (const vb::Error& error) {
            Log("Email reply to " + sender + " goes without its attachment: " + error.Description());
        }
    }
    // Marked answered before the reply goes: a run stopped between the two sends no reply rather than
    // two (see the header).
    outcome.answered = true; // no error mail either
    // A false here means another watcher marked the item first, so this reply is dropped unsent.
    if (!MarkAnswered(item, "Email Request from " + sender)) {
        Log("Email Request from " + sender + " was answered by another watcher");
        return;
    }
    Call(outcome.reply, "Send");
    Log("Email Request from " + sender + " answered: " + subject);
}

void MailRequests::AnswerInterrupted(const vb::ObjectRef& application, const vb::ObjectRef& nameSpace) {
    vb::ObjectRef items;
    long count = 0;
    try {
        items = RequestItems(nameSpace);
        count = vb::CLng(Get(items, "Count"));
    } catch (const vb::Error&) {
        return; // the first look says why
    }
    const std::int64_t limit = SizeLimit(m_options);
    for (long position = 1; position <= count; ++position) {
        std::string sender;
        try {
            // Only what a look would have taken: an unread request within the size limit, flagged.
            // The item holds the request from Take until it goes.
            const auto item = Call(items, "Item", {vb::Variant(position)}).Object();
            // Only items that Tick would have taken and then flagged are considered: unread,
            // flagged, within the size limit and with the request subject.
            if (!vb::CBool(Get(item, "UnRead")) || vb::CLng(Get(item, "FlagStatus")) != olFlagMarked ||
                vb::CLng(Get(item, "Size")) > limit || !IsRequestSubject(Get(item, "Subject")))
                continue;
            sender = vb::CStr(Get(item, "SenderEmailAddress"));
            const std::string what = "Email Request from " + sender;
            // Taken again, held until answered: a request that a live watcher holds is left to it.
            if (!Take(item, what) || !MarkAnswered(item, what))
                continue;
            // A disallowed sender's item is already marked read here, so it is logged once and
            // never comes up again.
            if (!m_options.IsAllowedSender(sender)) {
                Log("Ignored Email Request from " + sender + ": the sender is not allowed");
                continue;
            }
            const auto reply = Call(application, "CreateItem", {vb::Variant(olMailItem)}).Object();
            Call(GetObject(reply, "Recipients"), "Add", {vb::Variant(sender)});
            Let(reply, "Subject", vb::Variant("Your request was interrupted."));
            Let(reply, "Body",
                vb::Variant("This is the Plindor auto-response" + CrLf +
                            "Your project request was unsuccesfull" + CrLf + CrLf +
                            "Reason : Plindor stopped while it served your request" + CrLf + CrLf +
                            "Please send your request again." + CrLf + CrLf));
            Call(reply, "Send");
            Log(what + " was interrupted: answered so");
        } catch (const vb::Error& error) {
            // If the error came before the sender was read, the logged sender is empty.
            if (!TakenByAnother(error))
                Log("Email Request from " + sender +
                    " was interrupted, and it cannot be answered: " + error.Description());
        }
    }
}

// The compile log travels with its paths cut to their last names, from a copy of the same name in a
// folder of its own that goes once the copy is attached.
void MailRequests::AttachBuildLog(const vb::ObjectRef& reply) {
    const std::string log = m_host.LogFile();
    if (log.empty())
        return;
    // The log is read up to kMaxProjectFileSize bytes and its paths are cut before anything is
    // written out.
    const std::string text = WithoutFolders(win::ReadFileBytes(win::ToNative(log), kMaxProjectFileSize));
    // The process id and a counter shared by all calls give each call its own folder name. The
    // counter is atomic, so concurrent calls never draw the same number.
    static std::atomic<unsigned> copies{0};
    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path(ec) /
                        ("plindor-reply-" + std::to_string(getpid()) + "-" + std::to_string(++copies));
    // create_directory answers false for a folder that already exists, so a name clash raises too
    // rather than reusing another call's folder.
    if (ec || !std::filesystem::create_directory(folder, ec) || ec)
        vb::Raise(vb::err::PathFileAccessError);
    // The destructor removes the folder and its copy on every exit from here, a raised error
    // included.
    struct RemovedAfter {
        std::filesystem::path folder;
        ~RemovedAfter() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removed{folder};
    // The copy keeps the log's own file name.
    const auto copy = folder / std::string(LastName(log));
    win::WriteFileAtomic(copy, text);
    Call(GetObject(reply, "Attachments"), "Add", {vb::Variant(win::ToWindows(copy))});
}

void MailRequests::SendErrorMail(const vb::ObjectRef& application, const std::string& sender) {
    // With the ReplyTo option at 1, error mail goes to the ReplyUser option instead of the sender.
    const std::string to = m_options.ReplyTo() == 1 ? m_options.ReplyUser() : sender;
    try {
        const auto mail = Call(application, "CreateItem", {vb::Variant(olMailItem)}).Object();
        Call(GetObject(mail, "Recipients"), "Add", {vb::Variant(to)});
        Let(mail, "Subject", vb::Variant("Plindor Encountered an error"));
        Let(mail, "Body",
            vb::Variant("Plindor could not process your request!" + CrLf + CrLf +
                        "Please forward this message to your Plindor Administrator" + CrLf));
        Call(mail, "Send");
    } catch (const vb::Error& error) {
        Log("Error mail to " + to + " could not be sent: " + error.Description());
    }
}
