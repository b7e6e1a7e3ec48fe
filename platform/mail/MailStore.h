#pragma once
// mail::MailStore: the user's mail, kept as Maildir folders in the machine folder.
//
//   <machine>/Mail/Inbox/            the inbox, a Maildir (cur/, new/, tmp/)
//   <machine>/Mail/Inbox/Builder/    a folder below it, a Maildir of its own
//   <machine>/Mail/Outbox/           where sent mail is delivered (new/)
//
// Messages are RFC 5322 / MIME files, read and written with GMime. A message is unread until its
// file name carries the Maildir flag "S" (":2,S"); marking it read moves it from new/ to cur/ with
// that flag, as a Maildir reader does. The Maildir flag "F" marks a message flagged (for follow-up);
// it is set and cleared the same way, and says nothing about whether the message was read. A folder's
// messages come in the order of their file names, which start with the delivery time, so the order is stable
// while nothing is delivered.
//
// Sending writes the message to Outbox/tmp/ and renames it into Outbox/new/. When a sendmail program
// is configured (registry value HKCU\Software\Tamsik\Mail "Sendmail", a program path), the message is
// also handed to it on standard input with "-t -i", started without a shell; a non-zero exit fails
// the send. Recipients must be mail addresses ("name@host", optionally as "Name <name@host>"): a name
// that is not one cannot be resolved and fails the send, naming it.
//
// A folder is listed without reading its messages (List: file, size and unread flag from the
// directory); a message is read and parsed only when its texts are wanted (Load). The subject is
// kept as it arrived: folded lines joined and encoded words decoded, the blanks after the colon
// dropped, any other blank kept (a trailing one too).
//
// A message is read no further than the size it was listed with, and only when it is a regular file:
// a file that is larger now (grown, or another put in its place), or a pipe or a device put there,
// raises 75 (ErrPathFileAccess) and is not read.
//
// Several readers may share a folder (two programs watching one inbox). A message that another
// reader has moved (marked it read, or removed it) since it was listed is gone from its file:
// loading it or changing its flag then raises 53 (ErrFileNotFound). Changing the flag is one rename,
// so of two readers that mark one message read, exactly one succeeds. A reader may also hold a
// message for a while (Hold): an exclusive lock of the open message file (an open file description
// lock, apart from the flock that readers share with a save), which no other reader can take
// meanwhile, in this program or another, and which leaves the message readable. It stays with the file
// through the renames, and the system lets it go when the program ends, however it ends.
//
// Texts of the object model are in the Windows-1252 code page, as the system's strings are; the
// files hold UTF-8. Failures raise vb::Error (see the constants below); a file-system failure is
// raised as VB's file error: 53 a message file is gone, 76 a folder is missing, 75 any other
// failure to read, write or move.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Error numbers raised by the store and the object model.
inline constexpr long ErrObjectNotFound = -2147221233; // MAPI_E_NOT_FOUND: no such folder
inline constexpr long ErrSendFailed = -2147467259;     // E_FAIL, with the reason as the text
inline constexpr long ErrFileNotFound = 53;            // an attachment or message file that is gone
inline constexpr long ErrPathFileAccess = 75;          // a file or folder that cannot be read or written
inline constexpr long ErrPathNotFound = 76;            // a mail folder that is missing
inline constexpr long ErrPermissionDenied = 70;        // a message that another reader holds (Hold)

struct Attachment {
    std::string name;  // the file name the recipient sees
    std::string bytes; // the file's content, read when it was attached
};

struct Message {
    std::filesystem::path file;
    std::uintmax_t size{0}; // the file's size in bytes, as listed
    bool loaded{false};     // the texts below have been read from the file
    std::string subject;
    std::string body; // the first text/plain part
    std::string senderName;
    std::string senderAddress;
    bool unread{true};
    bool flagged{false};                 // the Maildir flag "F"
    std::vector<Attachment> attachments; // the parts that name a file, decoded
};

struct Outgoing {
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    std::vector<Attachment> attachments;
};

// A message held by this reader: its file's lock, which a move hands on and which goes with the last
// holder.
class MessageHold {
public:
    MessageHold(MessageHold&& other) noexcept;
    MessageHold& operator=(MessageHold&& other) noexcept;
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;
    ~MessageHold();

private:
    friend class MailStore;
    explicit MessageHold(int fd) noexcept : m_fd(fd) {}
    int m_fd;
};

class MailStore {
public:
    explicit MailStore(std::filesystem::path root);
    // The store of this machine: <machine>/Mail.
    static MailStore OfMachine();

    const std::filesystem::path& Root() const noexcept { return m_root; }
    // A folder by its path of names below the root ({"Inbox", "Builder"}); names match without
    // regard to case. Raises ErrObjectNotFound when it does not exist.
    std::filesystem::path Folder(const std::vector<std::string>& names) const;
    // Creates the Maildir folder (with cur/, new/ and tmp/) and answers its path.
    std::filesystem::path CreateFolder(const std::vector<std::string>& names) const;

    // The folder's messages (new/ and cur/) in file-name order, not yet read: file, size and unread.
    // Makes the folder's missing cur/, new/ or tmp/ first, as a Maildir reader does; raises 75
    // (ErrPathFileAccess), saying why, when one cannot be made or read.
    std::vector<Message> List(const std::filesystem::path& folder) const;
    // Reads and parses a listed message's file into its texts (53 when another reader moved it).
    void Load(Message& message) const;
    // List, then Load of each.
    std::vector<Message> Messages(const std::filesystem::path& folder) const;
    // Sets or clears the seen flag; the message's file name changes, and `message.file` follows it.
    // 53 when the file is no longer where it was listed (another reader moved it).
    void SetUnread(Message& message, bool unread) const;
    // Sets or clears the flag "F" as SetUnread does the seen flag (one rename; 53 the same way).
    void SetFlagged(Message& message, bool flagged) const;
    // Holds a listed message at once: 70 (ErrPermissionDenied) while another reader holds it, 53 when
    // its file is no longer where it was listed, 75 when it cannot be opened. On a file system
    // without locks the hold locks nothing.
    MessageHold Hold(const Message& message) const;
    // Delivers a message into a folder's new/ (tests and the outbox use it).
    std::filesystem::path Deliver(const std::filesystem::path& folder, std::string_view bytes) const;

    // Sends: composes, delivers into Outbox/new/ and hands it to sendmail when configured. Answers
    // the outbox file.
    std::filesystem::path Send(const Outgoing& mail) const;

    static Message Parse(std::string_view bytes);
    static std::string Compose(const Outgoing& mail, std::string_view from);

private:
    // Sets or clears one flag letter: one rename into cur/, or a check that the file is still there
    // when its name stays.
    void SetFlag(Message& message, char flag, bool on) const;

    std::filesystem::path m_root;
};

} // namespace mail
