/*
 * Keeps mail as Maildir folders under one root and uses GMime to parse and compose MIME messages.
 * Folder and CreateFolder resolve a path of names, ignoring case, below the root. List reads only
 * names and sizes from new/ and cur/; Load parses one file later, and SetFlag renames a file into
 * cur/ with a changed ":2," suffix. Deliver writes into tmp/ and renames into new/, and Send
 * composes, delivers into Outbox and then hands the file to a configured sendmail. Hold keeps an
 * open-file-description lock inside the MessageHold it returns, and RaiseFileError turns
 * file-system failures into VB error numbers.
 */
#include "platform/mail/MailStore.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

#include <gmime/gmime.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <utility>

// Passed to posix_spawn, so the sendmail child inherits this process's environment, including any
// variable a caller set before sending.
extern char** environ;

namespace mail {
namespace {

namespace fs = std::filesystem;

void InitGMime() {
    // The static's initializer runs g_mime_init once, on the first Parse or Compose; later calls
    // only read the flag.
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

// Owns a GObject reference.
struct Unref {
    void operator()(void* object) const {
        // Null is skipped, so an empty GPtr, such as the one a failed parse leaves, can be
        // destroyed.
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, Unref>;

// Owns a string GLib allocated.
struct Free {
    // g_free accepts null, so an empty GText needs no check.
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, Free>;

// Callers rely on it not returning: AddRecipient, for one, appends the address only after this
// test has passed.
[[noreturn]] void SendFailed(const std::string& reason) {
    vb::Raise(ErrSendFailed, "Outlook", reason);
}

// Raises the VB file error that a failed file-system call on `path` stands for: a missing file is 53
// when its folder is there (another reader moved it) and 76 when the folder is missing too.
[[noreturn]] void RaiseFileError(const std::error_code& ec, const fs::path& path) {
    // Any error other than a missing file, such as EACCES, stays 75.
    long number = ErrPathFileAccess;
    if (ec == std::errc::no_such_file_or_directory) {
        std::error_code ignored;
        // If the parent cannot be checked, is_directory answers false and the error is 76.
        number = fs::is_directory(path.parent_path(), ignored) ? ErrFileNotFound : ErrPathNotFound;
    }
    vb::Raise(number, "Outlook");
}

void CreateFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        RaiseFileError(ec, folder);
}

// Makes the Maildir's missing cur/, new/ and tmp/, as Maildir readers do: a folder that someone made
// by hand with new/ only would otherwise be listed but never marked read.
void CompleteMaildir(const fs::path& folder) {
    for (const char* sub : {"cur", "new", "tmp"}) {
        std::error_code ec;
        if (fs::is_directory(folder / sub, ec))
            continue;
        // An existing subfolder is left as it is, and only a missing one is made.
        fs::create_directory(folder / sub, ec);
        if (ec)
            vb::Raise(ErrPathFileAccess, "Outlook",
                      "The mail folder " + folder.filename().string() + " has no " + sub +
                          " folder, and it cannot be made: " + ec.message() + ".");
    }
}

void Rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // One rename is what lets only one of two readers succeed: the second finds its source gone
    // and gets ENOENT, which becomes 53, or 76 when the source's folder itself is gone.
    fs::rename(from, to, ec);
    if (ec)
        RaiseFileError(ec, from);
}

// A Maildir file name: the base, then ":2," and the flags.
struct MaildirName {
    std::string base;
    std::string flags;
    // Splits at the first ":2,", so "N:2,FS" gives base "N" and flags "FS", and a name from new/
    // without a suffix gives empty flags.
    static MaildirName Of(const fs::path& file) {
        std::string name = file.filename().string();
        auto info = name.find(":2,");
        if (info == std::string::npos)
            return {name, {}};
        return {name.substr(0, info), name.substr(info + 3)};
    }
    // The ":2," is always written, so a message from new/ gains the suffix even when its flag
    // string ends up empty.
    std::string Text() const { return base + ":2," + flags; }
};

std::string UniqueName() {
    // Distinguishes names made in the same microsecond by one process; the pid does that between
    // processes.
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    char host[64] = "localhost";
    // Passing one byte less than the buffer leaves its last byte zero, so a truncated host name is
    // still terminated.
    gethostname(host, sizeof host - 1);
    // The microseconds are written with six digits so that names sort in delivery order.
    char time[40];
    // With micros at 12000042, this writes "12.M000042".
    std::snprintf(time, sizeof time, "%lld.M%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
    // For example "12.M000042P314Q1.box", where 314 is the pid and 1 is the first count.
    return std::string(time) + "P" + std::to_string(getpid()) + "Q" + std::to_string(++counter) + "." + host;
}

fs::path FindNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // An exact match is tried first. Otherwise the first directory, in iteration order, whose name
    // matches ignoring ASCII case is taken. An unreadable folder ends the iteration at once, and
    // the answer is an empty path.
    if (fs::is_directory(folder / name, ec))
        return folder / name;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec) && vb::EqualsAsciiNoCase(entry.path().filename().string(), name))
            return entry.path();
    return {};
}

void CollectText(GMimeObject*, GMimeObject* part, gpointer found) {
    auto* text = static_cast<std::string*>(found);
    // Keeps the first non-empty text/plain part and ignores every later part; the parent argument
    // is unused.
    if (!text->empty() || !GMIME_IS_TEXT_PART(part))
        return;
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (!g_mime_content_type_is_type(type, "text", "plain"))
        return;
    // The string is newly allocated, and GText frees it with g_free.
    GText content(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
    if (content)
        *text = content.get();
}

// The Subject header as it arrived: folded lines joined (the line breaks go, the blanks after them
// stay), encoded words decoded, the blanks after the colon and the header's line end dropped. GMime's
// own subject is trimmed at both ends, which would make "build request " the request subject.
std::string SubjectAsArrived(GMimeMessage* message) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    // Each lookup is checked for null, so a message without a Subject header gets an empty
    // subject.
    GMimeHeader* header = headers ? g_mime_header_list_get_header(headers, "Subject") : nullptr;
    const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    if (!raw)
        return {};
    std::string unfolded;
    // Only CR and LF are dropped. A raw value such as "  build\r\n request \r\n" becomes "  build
    // request ", and the trim below makes it "build request ".
    for (const char* c = raw; *c; ++c)
        if (*c != '\r' && *c != '\n')
            unfolded += *c;
    const std::size_t start = unfolded.find_first_not_of(" \t");
    // An all-blank value gives npos, and then the whole string is erased.
    unfolded.erase(0, start == std::string::npos ? unfolded.size() : start);
    // Encoded words are decoded here, so "=?utf-8?q?build_request?= " gives "build request ". If
    // decoding yields null, the unfolded text is used.
    GText decoded(g_mime_utils_header_decode_text(nullptr, unfolded.c_str()));
    return win::Utf8ToNarrow(decoded ? decoded.get() : unfolded.c_str());
}

// Every part that names a file, with its decoded bytes.
void CollectAttachment(GMimeObject*, GMimeObject* part, gpointer found) {
    // Only leaf parts carry a file name; multiparts are passed over while the walk goes on into
    // their children.
    if (!GMIME_IS_PART(part))
        return;
    const char* name = g_mime_part_get_filename(GMIME_PART(part));
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!name || !content)
        return;
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    // The wrapper writes the content with its transfer encoding undone, so a base64 attachment
    // arrives here as its raw bytes.
    g_mime_data_wrapper_write_to_stream(content, out.get());
    // The byte array belongs to the memory stream, so it is copied into the string before out is
    // released at the end of the call.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    static_cast<std::vector<Attachment>*>(found)->push_back(
        {win::Utf8ToNarrow(name), std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)});
}

// A recipient must resolve to exactly one mailbox with an address.
void AddRecipient(GMimeMessage* message, const std::string& name) {
    const std::string utf8 = win::NarrowToUtf8(name);
    GPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, utf8.c_str()));
    // More than one address in a single entry fails. So does a group, which is not a mailbox, and
    // so does a display name such as "Ann Builder", which either fails to parse or has no '@'.
    bool resolved = parsed && internet_address_list_length(parsed.get()) == 1;
    if (resolved) {
        InternetAddress* address = internet_address_list_get_address(parsed.get(), 0);
        const char* addr = INTERNET_ADDRESS_IS_MAILBOX(address)
                               ? internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))
                               : nullptr;
        resolved = addr && std::string_view(addr).find('@') != std::string_view::npos;
    }
    if (!resolved)
        SendFailed("Outlook does not recognize the name '" + name + "'.");
    // The parsed mailbox joins the To list, and parsed drops its own reference on return.
    internet_address_list_append(g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_TO), parsed.get());
}

GMimeObject* AttachmentPart(const Attachment& attachment) {
    // The part is returned with its creation reference, which Compose's GPtr takes over.
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    g_mime_part_set_filename(part, win::NarrowToUtf8(attachment.name).c_str());
    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(attachment.bytes.data(), attachment.bytes.size()));
    GPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    // The default encoding marks the wrapper's bytes as raw; base64 is the encoding used when the
    // message is written, so bytes such as NUL pass through intact.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

// Hands the message file to the configured sendmail program on its standard input.
void RunSendmail(const fs::path& message) {
    auto program =
        win::Registry::GetString(win::HKEY_CURRENT_USER, "Software\\Tamsik\\Mail", "Sendmail").value_or("");
    if (program.empty())
        return;
    const std::string path = win::ToNative(program).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the message read-only as the child's descriptor 0, so sendmail reads it on standard
    // input.
    posix_spawn_file_actions_addopen(&actions, 0, message.c_str(), O_RDONLY, 0);
    // posix_spawn takes non-const argv pointers; "-t" takes the recipients from the headers, and
    // "-i" keeps a lone dot from ending the input.
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>("-t"), const_cast<char*>("-i"),
                            nullptr};
    pid_t pid = 0;
    // The program runs by the path as given, with no PATH search and no shell.
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        SendFailed("The mail could not be handed to '" + program + "'.");
    int status = 0;
    // Retries waitpid when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal or exiting non-zero fails the send.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        SendFailed("'" + program + "' refused the mail.");
}

} // namespace

MailStore::MailStore(fs::path root) : m_root(std::move(root)) {}

MailStore MailStore::OfMachine() {
    return MailStore(win::MachineFolder() / "Mail");
}

fs::path MailStore::Folder(const std::vector<std::string>& names) const {
    fs::path folder = m_root;
    for (const auto& name : names) {
        // Each name is looked up below the previous match, and the first miss raises; an empty
        // list answers the root.
        folder = FindNoCase(folder, name);
        if (folder.empty())
            vb::Raise(ErrObjectNotFound, "Outlook", "The operation failed. An object could not be found.");
    }
    return folder;
}

fs::path MailStore::CreateFolder(const std::vector<std::string>& names) const {
    fs::path folder = m_root;
    for (const auto& name : names) {
        fs::path existing = FindNoCase(folder, name);
        // An existing name keeps its case on disk and a new one is used as given, so with an
        // existing "inbox", {"Inbox","Builder"} gives root/inbox/Builder. Parents are made only as
        // plain folders; CompleteMaildir adds their cur/, new/ and tmp/ when they are listed.
        folder = existing.empty() ? folder / name : existing;
    }
    for (const char* sub : {"cur", "new", "tmp"})
        CreateFolders(folder / sub);
    return folder;
}

std::vector<Message> MailStore::List(const fs::path& folder) const {
    // Done first, so that a hand-made folder holding only new/ can be listed and later have its
    // flags changed.
    CompleteMaildir(folder);
    std::vector<Message> messages;
    for (const char* sub : {"new", "cur"}) {
        std::error_code ec;
        fs::directory_iterator entries(folder / sub, ec);
        if (ec)
            vb::Raise(ErrPathFileAccess, "Outlook",
                      "The mail folder " + folder.filename().string() + " cannot be read: its " + sub +
                          " folder: " + ec.message() + ".");
        for (const auto& entry : entries) {
            std::error_code entryError;
            // Subfolders, pipes and names starting with a dot are skipped.
            if (!entry.is_regular_file(entryError) || entry.path().filename().string()[0] == '.')
                continue;
            Message message;
            message.file = entry.path();
            // A file that vanished since the directory was read fails here and is skipped.
            message.size = entry.file_size(entryError);
            if (entryError)
                continue; // gone since the folder was read
            const std::string flags = MaildirName::Of(message.file).flags;
            // A name ending ":2,FS" lists as read and flagged; a name in new/ without a suffix
            // lists as unread and not flagged.
            message.unread = flags.find('S') == std::string::npos;
            message.flagged = flags.find('F') != std::string::npos;
            messages.push_back(std::move(message));
        }
    }
    // Sorting by file name alone mixes new/ and cur/ in name order, and names begin with the
    // delivery time.
    std::sort(messages.begin(), messages.end(),
              [](const Message& a, const Message& b) { return a.file.filename() < b.file.filename(); });
    return messages;
}

void MailStore::Load(Message& message) const {
    // A loaded message answers from memory, so its texts outlive another reader moving its file.
    if (message.loaded)
        return;
    // Read no further than the size it was listed with: a reader that checked the listed size against a
    // limit needs no second check, whatever has taken the file's place since.
    const std::string bytes =
        win::TakeBytes(win::ReadBoundedFile(message.file, static_cast<std::size_t>(message.size)),
                       {"The message is not a mail file.", "The message has grown since its folder was read.",
                        ErrPathFileAccess, "Outlook"});
    // Parse does not know the listing, so the file, size and flags are copied back. The message is
    // replaced only here, so a raise above leaves it unloaded.
    Message read = Parse(bytes);
    read.file = std::move(message.file);
    read.size = message.size;
    read.unread = message.unread;
    read.flagged = message.flagged;
    read.loaded = true;
    message = std::move(read);
}

std::vector<Message> MailStore::Messages(const fs::path& folder) const {
    std::vector<Message> messages = List(folder);
    // One failing Load raises out of the whole call.
    for (auto& message : messages)
        Load(message);
    return messages;
}

void MailStore::SetUnread(Message& message, bool unread) const {
    SetFlag(message, 'S', !unread);
    // Updated only after SetFlag returns, so a raise leaves the message as it was listed.
    message.unread = unread;
}

void MailStore::SetFlagged(Message& message, bool flagged) const {
    SetFlag(message, 'F', flagged);
    message.flagged = flagged;
}

void MailStore::SetFlag(Message& message, char flag, bool on) const {
    MaildirName name = MaildirName::Of(message.file);
    // Erased first, so setting a flag that is already set does not double it. The sort keeps
    // letters in order, so adding F to "S" gives "FS".
    std::erase(name.flags, flag);
    if (on) {
        name.flags += flag;
        std::sort(name.flags.begin(), name.flags.end());
    }
    // Goes from new/x or cur/x up to the Maildir and then into cur/: Builder/new/N with S becomes
    // Builder/cur/N:2,S.
    const fs::path target = message.file.parent_path().parent_path() / "cur" / name.Text();
    if (target != message.file)
        Rename(message.file, target);
    else if (std::error_code ec; !fs::exists(message.file, ec))
        RaiseFileError(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory), message.file);
    // Later calls such as SetFlag and Hold use the new name.
    message.file = target;
}

// The source is left with -1, so only one destructor closes the descriptor.
MessageHold::MessageHold(MessageHold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

MessageHold& MessageHold::operator=(MessageHold&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

MessageHold::~MessageHold() {
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}

MessageHold MailStore::Hold(const Message& message) const {
    // Opened as every reader opens a file (never waiting on a pipe), and kept from the programs this
    // one starts, so that the lock goes with this program. For writing, which the exclusive lock
    // needs, though nothing is written; a file this reader may not write is held without a lock.
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // F_WRLCK needs a descriptor that is open for writing, so read-write is tried first.
    int fd = ::open(message.file.c_str(), O_RDWR | kFlags);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(message.file.c_str(), O_RDONLY | kFlags);
    MessageHold hold(fd);
    if (hold.m_fd < 0)
        RaiseFileError(std::error_code(errno, std::generic_category()), message.file);
    // A lock of the open file (not flock, which the files' readers share with a save in place of
    // them): a held message stays readable to everybody.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait. OFD locks conflict even between two descriptors of this one
    // process, so a second hold here also gets 70. An interrupted call is retried.
    while (::fcntl(hold.m_fd, F_OFD_SETLK, &whole) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            vb::Raise(ErrPermissionDenied, "Outlook", "The item is in use by another reader.");
        if (errno != EINTR)
            break; // a file system without locks: held without one, as files are saved there
    }
    // Copy is deleted, so the descriptor and its lock move to the caller.
    return hold;
}

fs::path MailStore::Deliver(const fs::path& folder, std::string_view bytes) const {
    // One name serves tmp/ and new/, so the delivered file keeps it.
    const std::string name = UniqueName();
    const fs::path temporary = folder / "tmp" / name;
    CreateFolders(temporary.parent_path());
    // Both folders are made, so delivering into a folder that exists only as a path works.
    CreateFolders(folder / "new");
    {
        // The block closes the stream before the rename, so readers never list a partly written
        // file in new/.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            // A failed write removes the partial file from tmp/ before raising.
            fs::remove(temporary, ignored);
            SendFailed("The mail could not be written to " + folder.string() + ".");
        }
    }
    fs::path final = folder / "new" / name;
    // The rename makes the complete file appear in new/ in one step.
    Rename(temporary, final);
    return final;
}

fs::path MailStore::Send(const Outgoing& mail) const {
    // Checked before anything is composed or written.
    if (mail.to.empty())
        SendFailed("There must be at least one name or distribution list in the To, Cc, or Bcc box.");
    const std::string from = win::UserName() + "@localhost";
    // Composed before the outbox is made, so an unresolvable recipient raises before anything is
    // created or delivered.
    const std::string bytes = Compose(mail, from);
    const fs::path outbox = CreateFolder({"Outbox"});
    fs::path file = Deliver(outbox, bytes);
    try {
        RunSendmail(file);
    } catch (const vb::Error&) {
        std::error_code ignored;
        // Only vb::Error is caught, which RunSendmail raises. After the removal it is rethrown
        // unchanged.
        fs::remove(file, ignored); // a refused mail is not left looking sent
        throw;
    }
    return file;
}

Message MailStore::Parse(std::string_view bytes) {
    InitGMime();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // Null when GMime can build no message; empty input then gives a Message whose texts are all
    // empty.
    GPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    Message message;
    if (!parsed)
        return message;
    message.subject = SubjectAsArrived(parsed.get());
    InternetAddressList* from = g_mime_message_get_from(parsed.get());
    if (from && internet_address_list_length(from) > 0) {
        InternetAddress* address = internet_address_list_get_address(from, 0);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            if (const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))
                message.senderAddress = win::Utf8ToNarrow(addr);
        if (const char* name = internet_address_get_name(address))
            message.senderName = win::Utf8ToNarrow(name);
        if (message.senderName.empty())
            message.senderName = message.senderAddress;
    }
    std::string text;
    g_mime_message_foreach(parsed.get(), CollectText, &text);
    // When the walk found no text, a top-level text part is tried directly; CollectText still
    // takes only text/plain.
    if (text.empty() && GMIME_IS_TEXT_PART(g_mime_message_get_mime_part(parsed.get())))
        CollectText(nullptr, g_mime_message_get_mime_part(parsed.get()), &text);
    // Line ends become CR LF, so "line one\nline two\n" reads "line one\r\nline two\r\n".
    message.body = vb::WithCrLf(win::Utf8ToNarrow(text));
    // The same kind of walk collects the attachments; the body part has no file name and is left
    // out.
    g_mime_message_foreach(parsed.get(), CollectAttachment, &message.attachments);
    return message;
}

std::string MailStore::Compose(const Outgoing& mail, std::string_view from) {
    InitGMime();
    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, nullptr, std::string(from).c_str());
    for (const auto& to : mail.to)
        AddRecipient(message.get(), to);
    // The subject is converted to UTF-8 and given the utf-8 charset for encoding non-ASCII text.
    g_mime_message_set_subject(message.get(), win::NarrowToUtf8(mail.subject).c_str(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);
    // Each composed message gets a new UniqueName as its id.
    const std::string id = UniqueName();
    g_mime_message_set_message_id(message.get(), id.c_str());

    GPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_charset(text.get(), "utf-8");
    g_mime_text_part_set_text(text.get(), win::NarrowToUtf8(mail.body).c_str());
    if (mail.attachments.empty()) {
        // Without attachments the body is the whole message. Otherwise a multipart/mixed holds the
        // text first, then each attachment in order.
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(text.get()));
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        for (const auto& attachment : mail.attachments) {
            // GPtr releases the creation reference after the add, since the multipart holds its
            // own.
            GPtr<GMimeObject> part(AttachmentPart(attachment));
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }
    GText bytes(g_mime_object_to_string(GMIME_OBJECT(message.get()), nullptr));
    // The string is read up to its terminator. The base64 encoding keeps NUL bytes out of it, and
    // a null result gives an empty string.
    return bytes ? std::string(bytes.get()) : std::string();
}

} // namespace mail
