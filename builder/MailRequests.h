#pragma once
// Mail build requests: unread mails with the subject "build request" (any case, compared as it
// arrived: "build request " with a trailing blank is not one) in the folder "Builder" below the
// inbox, whose body is a list of commands separated by ",":
//
//   GET,BUILD,PROJECT C:\Src\Tool\Tool.vbp,PATH C:\Out\Tool,
//
// A part's first three letters (any case, the part not trimmed) choose its command: GET (get the
// latest sources), BUI (build), PAT (output folder, given a closing "\"), PRO (project file, or a
// source-control spec "$/..."). The text after the last comma is never read. Each request is answered
// with a mail to the sender's address that attaches the built file, or the build log when the build
// failed.
//
// Who is served: only senders whose address is in the AllowedSenders option. That is the address of
// the mail's From header, which whoever can put a mail into the request folder can write: the list
// keeps strangers' mail out, it does not prove who sent it. The answer goes to that address, so a
// forged sender never receives the built file or the log. A mail from anyone else is marked read and
// logged, and gets no answer. A request may build only a project of the open build project, into a
// folder under the build project's output folder; anything else is refused with a short reply.
// Replies name nothing but the outcome: no paths, no error details, no text of the request (the
// event log has those); the attached build log has every path cut to its last name. A request's get
// flag serves that request only. No request can wait for a person: a dialog that a get or a build
// would show is refused, and the request fails; a request that fails is logged, answered with an
// error mail, and the next request is served.
//
// A mail is read only when it is unread, not flagged, and no bigger than the MailSizeLimit option: a
// bigger one is marked read unparsed and logged once. A request from an allowed sender is flagged
// (taken) before it is handled, so that of several build managers watching one inbox exactly one
// serves it: the others find it gone, held, or flagged, and pass it over without a word. Taking it
// holds it (the store's lock on the message's file) until it is answered; the hold goes with the
// build manager, however that stops. It is marked read (answered) just before its reply is sent, and
// its flag cleared; a mail read once is never read again. A request left unread and flagged, and
// not held, was taken by a build manager that stopped before it answered: the next build manager
// that starts watching takes it again, holding it, and answers it, once, that it was interrupted
// (AnswerInterrupted); the sender may send it again. A flagged request that is held is being served,
// and is left to the build manager that serves it. Each change of a mark is one rename in the store,
// so of two build managers that make the same change, exactly one succeeds. Text from the mail (the
// sender, the project, the folder, and error texts that quote them) goes into the event log and the
// status line with its control characters written as \xHH, so that it cannot start a line of its own.
//
// A reply to a failed build says below "Reason : Failed to create binary" what failed, after
// "Cause  : ": "The output folder does not exist." when the folder built into is missing, else the
// compile's reason with every path cut to its last name (as in the attached log); the event log has
// the reason whole.
//
// Choices of this implementation:
//   - A project part ends at its first line break (a carriage return before it goes too).
//   - A request whose output folder is given while the build project has none is refused.
//   - Without an output folder the built file is attached from where the build put it (the host's
//     BuiltFile), only when that lies in the project's build folder.
//   - A request whose serving was interrupted is answered as such rather than served again: a
//     request that stopped one build manager is not handed to the next.
//   - A request is marked answered before its reply is sent, so that it gets at most one reply: sent
//     first, a build manager stopped between the two would leave the request unread, flagged and no
//     longer held, and the next one would answer it as interrupted as well. A build manager stopped
//     between the two (the reply is made before the mark, the send follows at once) leaves the
//     request read and unanswered.
//   - A request that a person flagged while it was unread reads as interrupted.
//   - On a file system without locks a hold holds nothing: a build manager that starts while another
//     serves a request answers it as interrupted, and the one serving it then sends nothing.
#include <memory>
#include <string>
#include <string_view>

#include "builder/clsOptions.h"
#include "platform/vb/Variant.h"
#include "platform/win/Messages.h"

// The commands of a request body.
struct MailRequest {
    bool Get{false};
    bool Build{false};
    std::string BuildPath;
    std::string Project;
    int Parts{0}; // the number of parts the body was cut into
};

MailRequest ParseRequestBody(const std::string& body);

using win::EscapeControls;

// The text with every path in it cut to its last name. A path starts at a drive ("C:\Src\Tool.vbp"),
// at "\\" (a share), or at "/" after the line's start, a blank, a quote or an opening bracket (a
// native path); it runs to a quote, a ":" after its start, a character that no file name holds, or
// the line's end. A path that ends in a separator keeps its last folder's name.
std::string WithoutFolders(std::string_view text);

// True when the folder lies in the root folder or below it (Windows paths; ".." resolved, case
// ignored). An empty root holds nothing.
bool IsFolderUnder(const std::string& folder, const std::string& root);

// What serving requests needs of the build manager.
class MailRequestHost {
public:
    virtual ~MailRequestHost() = default;
    // The open build project's member that the path names (its key), or "" when there is none.
    virtual std::string FindProject(const std::string& path) = 0;
    // The build project's output folder ("" when none is set).
    virtual std::string OutputRoot() = 0;
    // The working copy of a source-control spec; "" when unknown.
    virtual std::string GetVSSLocalPath(const std::string& spec) = 0;
    virtual bool GetLatestVersion(const std::string& project) = 0;
    // Builds the project into the folder ("" = the current output folder); get: the request's flag.
    virtual bool MakeProject(const std::string& project, const std::string& folder, bool get) = 0;
    // Why the last MakeProject failed, with any paths ("" when it succeeded or nothing is known).
    virtual std::string BuildFailure() = 0;
    // The build log of the last build (without quotes); "" when none.
    virtual std::string LogFile() = 0;
    // Where the last build of the project into the folder put the built file: "" when that lies
    // outside the folder the build wrote into, or the file has no name.
    virtual std::string BuiltFile(const std::string& project, const std::string& folder) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void WriteLog(const std::string& text) = 0;
};

class MailRequests {
public:
    MailRequests(MailRequestHost& host, const clsOptions& options) : m_host(host), m_options(options) {}

    // One look at the request folder of the mail namespace, serving every unread request in folder
    // order. False (after logging why) when the folder cannot be read.
    bool Tick(const vb::ObjectRef& application, const vb::ObjectRef& nameSpace);

    // Serves one request item; errors are logged and answered, never thrown.
    void Serve(const vb::ObjectRef& application, const vb::ObjectRef& item);

    // When watching starts: answers each request left taken and unanswered (unread, flagged, and
    // held by nobody) that it was interrupted, marking it read, and holding it meanwhile. Quiet when the
    // folder cannot be read (the first look says so); errors are logged, never thrown.
    void AnswerInterrupted(const vb::ObjectRef& application, const vb::ObjectRef& nameSpace);

private:
    struct Outcome;
    static vb::ObjectRef RequestItems(const vb::ObjectRef& nameSpace);
    // Each false (quietly) when another reader moved or holds the item, false after logging for any
    // other failure. MarkRead marks the item read; Take holds the item (while the item lives) and
    // flags it; MarkAnswered marks it read, then clears its flag.
    bool MarkRead(const vb::ObjectRef& item, const std::string& what);
    bool Take(const vb::ObjectRef& item, const std::string& what);
    bool MarkAnswered(const vb::ObjectRef& item, const std::string& what);
    // Sets the item's property; false when another watcher has the item, or (logged, after
    // `failure`) when the setting fails otherwise.
    bool SetUnlessTaken(const vb::ObjectRef& item, const char* property, const vb::Variant& value,
                        const std::string& failure);
    // The event log and status line, with the text's control characters escaped.
    void Log(const std::string& text);
    void Status(const std::string& text);
    void AttachBuildLog(const vb::ObjectRef& reply);
    void Handle(const vb::ObjectRef& application, const vb::ObjectRef& item, const std::string& sender,
                Outcome& outcome);
    void SendErrorMail(const vb::ObjectRef& application, const std::string& sender);

    MailRequestHost& m_host;
    const clsOptions& m_options;
};
