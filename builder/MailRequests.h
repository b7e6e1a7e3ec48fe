#pragma once
// Mail build requests: unread mails with the subject "build request" (any case) in the folder
// "Builder" below the inbox, whose body is a list of commands separated by ",":
//
//   GET,BUILD,PROJECT C:\Src\Tool\Tool.vbp,PATH C:\Out\Tool,
//
// A part's first three letters (any case, the part not trimmed) choose its command: GET (get the
// latest sources), BUI (build), PAT (output folder, given a closing "\"), PRO (project file, or a
// source-control spec "$/..."). The text after the last comma is never read. Each request is answered
// with a mail to the sender's address that attaches the built file, or the build log when the build
// failed.
//
// Who is served: only senders whose address is in the AllowedSenders option. A mail from anyone
// else is marked read and logged, and gets no answer. A request may build only a project of the open
// build project, into a folder under the build project's output folder; anything else is refused
// with a short reply. Replies name nothing but the outcome: no paths, no error details (the event log
// has those). A request's get flag serves that request only. No request can wait for a person: a
// dialog that a get or a build would show is refused, and the request fails; a request that fails is
// logged, answered with an error mail, marked read, and the next request is served.
//
// Choices of this implementation:
//   - A project part ends at its first line break (a carriage return before it goes too).
//   - A request whose output folder is given while the build project has none is refused.
//   - Without an output folder the built file is attached from where the build put it (the host's
//     BuiltFile).
#include <memory>
#include <string>

#include "builder/clsOptions.h"
#include "platform/vb/Variant.h"

// The commands of a request body.
struct MailRequest {
    bool Get{false};
    bool Build{false};
    std::string BuildPath;
    std::string Project;
    int Parts{0}; // the number of parts the body was cut into
};

MailRequest ParseRequestBody(const std::string& body);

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
    // The build log of the last build (without quotes); "" when none.
    virtual std::string LogFile() = 0;
    // Where the last build of the project into the folder put the built file.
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

private:
    struct Outcome;
    void Handle(const vb::ObjectRef& application, const vb::ObjectRef& item, const std::string& sender,
                Outcome& outcome);
    void SendErrorMail(const vb::ObjectRef& application, const std::string& sender);

    MailRequestHost& m_host;
    const clsOptions& m_options;
};
