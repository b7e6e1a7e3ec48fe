/*
 * Builds a late-bound mail automation object model over a MailStore. Application makes one store
 * and shares it by pointer with every object it hands out. Control runs from GetNamespace through
 * GetDefaultFolder (the inbox only), then through Folders by name or position and Items by
 * position, down to MailItem, whose properties read and change messages through the store. Each
 * object declares its properties and methods in its constructor as lambdas that capture this.
 * Recipients and Attachments edit the owning MailItem's outgoing mail through references, and Send
 * hands that mail to the store.
 */
#include "platform/mail/Outlook.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/mail/MailStore.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace mail {
namespace {

constexpr long olFolderInbox = 6;
constexpr long olMailItem = 0;
constexpr std::int32_t olFlagMarked = 2;

vb::Variant Ref(std::shared_ptr<com::Dispatch> object) {
    return vb::Variant(vb::ObjectRef(std::move(object)));
}

// Checks a 1-based position against count and returns it unchanged. For example, with count 3,
// position 3 passes and callers then use element 2. With count 0, every position raises
// SubscriptOutOfRange.
long Position(const com::Args& args, long count) {
    const long index = vb::CLng(com::Arg(args, 0));
    if (index < 1 || index > count)
        vb::Raise(vb::err::SubscriptOutOfRange);
    return index;
}

class Recipient : public com::Dispatch {
public:
    explicit Recipient(std::string name) : m_name(std::move(name)) {
        DeclareProperty("Name", [this] { return m_name; });
    }

private:
    std::string m_name;
};

class Recipients : public com::Dispatch {
public:
    // Holds a reference to the MailItem's outgoing list, so Add and Remove change the mail that
    // Send delivers.
    explicit Recipients(std::vector<std::string>& names) : m_names(names) {
        DeclareProperty("Count", [this] { return static_cast<std::int32_t>(m_names.size()); });
        DeclareMethod("Add", [this](com::Args& args) {
            com::CheckArgCount(args, 1);
            m_names.push_back(vb::CStr(com::Arg(args, 0)));
            // The returned Recipient holds a copy of the name, so later edits to the list do not
            // change it.
            return Ref(std::make_shared<Recipient>(m_names.back()));
        });
        DeclareMethod("Item", [this](com::Args& args) {
            const long index = Position(args, static_cast<long>(m_names.size()));
            return Ref(std::make_shared<Recipient>(m_names[static_cast<std::size_t>(index - 1)]));
        });
        DeclareMethod("Remove", [this](com::Args& args) {
            const long index = Position(args, static_cast<long>(m_names.size()));
            m_names.erase(m_names.begin() + (index - 1));
        });
    }

private:
    std::vector<std::string>& m_names;
};

class Attachments : public com::Dispatch {
public:
    explicit Attachments(std::vector<Attachment>& files) : m_files(files) {
        DeclareProperty("Count", [this] { return static_cast<std::int32_t>(m_files.size()); });
        DeclareMethod("Add", [this](com::Args& args) {
            const std::string path = vb::CStr(com::Arg(args, 0));
            std::string bytes;
            try {
                bytes = win::ReadFileBytes(win::ToNative(path), kMaxAttachmentSize);
            } catch (const vb::Error& error) {
                // An OutOfMemory error from the read is reported with the path and the size limit.
                // Any other read error becomes ErrFileNotFound with a fixed message, and nothing
                // is appended.
                if (error.Number() == vb::err::OutOfMemory)
                    vb::Raise(vb::err::OutOfMemory, "Outlook",
                              "'" + path + "' is larger than " + win::SizeInWords(kMaxAttachmentSize));
                vb::Raise(ErrFileNotFound, "Outlook",
                          "Cannot find this file. Verify the path and file name are correct.");
            }
            // Only the file's name, not its directory, is kept with its bytes.
            m_files.push_back({std::string(win::FileNameOf(path)), std::move(bytes)});
        });
    }

private:
    std::vector<Attachment>& m_files;
};

// A mail: a received one (from the store, read from its file when its texts are first wanted) or a
// new one to send.
class MailItem : public com::Dispatch {
public:
    MailItem(std::shared_ptr<MailStore> store, std::optional<Message> received)
        : m_store(std::move(store)), m_received(std::move(received)) {
        DeclareProperty(
            "Subject", [this] { return Texts().subject; },
            [this](const vb::Variant& value) { Texts().subject = vb::CStr(value); });
        DeclareProperty(
            "Body", [this] { return Texts().body; },
            [this](const vb::Variant& value) { Texts().body = vb::CStr(value); });
        DeclareProperty(
            "UnRead", [this] { return m_received ? m_received->unread : false; },
            [this](const vb::Variant& value) {
                // For a new mail, UnRead reads False and its let does nothing.
                if (m_received)
                    m_store->SetUnread(*m_received, vb::CBool(value));
            });
        DeclareProperty(
            "FlagStatus",
            [this] { return std::int32_t{m_received && m_received->flagged ? olFlagMarked : 0}; },
            [this](const vb::Variant& value) {
                const long status = vb::CLng(value);
                // Range 0..2 is checked before the new-mail test, so a new mail also raises for 3
                // or -1.
                if (status < 0 || status > olFlagMarked)
                    vb::Raise(vb::err::InvalidProcedureCall);
                if (!m_received)
                    return;
                // Clearing the flag, or setting it again once a hold is kept, goes straight to the
                // store without taking another hold.
                if (status != olFlagMarked || m_hold) {
                    m_store->SetFlagged(*m_received, status == olFlagMarked);
                    return;
                }
                // The hold is taken before the flag is set and stored only after SetFlagged
                // returns. If SetFlagged raises, the local hold is destroyed and m_hold stays
                // empty.
                MessageHold hold = m_store->Hold(*m_received);
                m_store->SetFlagged(*m_received, true);
                m_hold = std::move(hold);
            });
        DeclareProperty("Size", [this] {
            const std::uintmax_t size = m_received ? m_received->size : 0;
            // The result is clamped to the Int32 range: a 3,000,000,000-byte file reads as
            // 2147483647.
            return static_cast<std::int32_t>(std::min<std::uintmax_t>(size, INT32_MAX));
        });
        DeclareProperty("SenderName", [this] { return Received().senderName; });
        DeclareProperty("SenderEmailAddress", [this] { return Received().senderAddress; });
        DeclareProperty("Recipients", [this] { return Ref(std::make_shared<Recipients>(m_mail.to)); });
        DeclareProperty("Attachments",
                        [this] { return Ref(std::make_shared<Attachments>(m_mail.attachments)); });
        DeclareMethod("Send", [this] {
            // m_sent is set only after the store's Send returns, so a send that raised can be
            // tried again.
            if (m_sent || m_received)
                vb::Raise(ErrSendFailed, "Outlook", "The item has been moved or deleted.");
            m_store->Send(m_mail);
            m_sent = true;
        });
    }

private:
    // The received message, read from its file the first time.
    const Message& Received() {
        // A new mail answers sender fields from this shared default-constructed Message.
        static const Message none;
        if (!m_received)
            return none;
        if (!m_received->loaded) {
            // Subject and body are copied into m_mail at load time, so later lets of Subject and
            // Body change only m_mail.
            m_store->Load(*m_received);
            m_mail.subject = m_received->subject;
            m_mail.body = m_received->body;
        }
        return *m_received;
    }
    // The texts that Subject and Body read and set.
    Outgoing& Texts() {
        Received();
        return m_mail;
    }

    std::shared_ptr<MailStore> m_store;
    std::optional<Message> m_received;
    std::optional<MessageHold> m_hold; // taken by flagging it, kept while this item lives
    Outgoing m_mail;
    bool m_sent{false};
};

class Items : public com::Dispatch {
public:
    // The listing is taken once here, so Count and Item reflect the folder as it was when the
    // Items property was read.
    Items(std::shared_ptr<MailStore> store, const std::filesystem::path& folder) : m_store(std::move(store)) {
        m_messages = m_store->List(folder);
        DeclareProperty("Count", [this] { return static_cast<std::int32_t>(m_messages.size()); });
        DeclareMethod("Item", [this](com::Args& args) {
            const long index = Position(args, static_cast<long>(m_messages.size()));
            // The MailItem gets its own copy of the Message, so changes one item makes to it are
            // not seen by another item from the same listing.
            return Ref(std::make_shared<MailItem>(m_store, m_messages[static_cast<std::size_t>(index - 1)]));
        });
    }

private:
    std::shared_ptr<MailStore> m_store;
    std::vector<Message> m_messages;
};

class MAPIFolder;

class Folders : public com::Dispatch {
public:
    Folders(std::shared_ptr<MailStore> store, std::vector<std::string> path);

private:
    std::vector<std::string> Names() const;
    std::shared_ptr<MailStore> m_store;
    std::vector<std::string> m_path;
};

class MAPIFolder : public com::Dispatch {
public:
    MAPIFolder(std::shared_ptr<MailStore> store, std::vector<std::string> path)
        : m_store(std::move(store)), m_path(std::move(path)) {
        // Called only for its check, so a folder object is never made for a path the store cannot
        // resolve.
        m_store->Folder(m_path); // raises when it does not exist
        DeclareProperty("Name", [this] { return m_path.back(); });
        DeclareProperty("Folders", [this] { return Ref(std::make_shared<Folders>(m_store, m_path)); });
        DeclareProperty("Items",
                        [this] { return Ref(std::make_shared<Items>(m_store, m_store->Folder(m_path))); });
    }

private:
    std::shared_ptr<MailStore> m_store;
    std::vector<std::string> m_path;
};

Folders::Folders(std::shared_ptr<MailStore> store, std::vector<std::string> path)
    : m_store(std::move(store)), m_path(std::move(path)) {
    DeclareProperty("Count", [this] { return static_cast<std::int32_t>(Names().size()); });
    DeclareMethod("Item", [this](com::Args& args) {
        const vb::Variant& which = com::Arg(args, 0);
        std::string name;
        // A string argument is taken as the folder name without matching it against Names(); a
        // missing folder raises from the MAPIFolder constructor. Any other value is a 1-based
        // position in the sorted names.
        if (std::holds_alternative<std::string>(which.Value())) {
            name = vb::CStr(which);
        } else {
            const auto names = Names();
            name = names[static_cast<std::size_t>(Position(args, static_cast<long>(names.size())) - 1)];
        }
        auto folderPath = m_path;
        folderPath.push_back(name);
        return Ref(std::make_shared<MAPIFolder>(m_store, folderPath));
    });
}

std::vector<std::string> Folders::Names() const {
    std::vector<std::string> names;
    std::error_code ec;
    // On an error, ec makes the iterator start at its end, so an unreadable folder yields no names
    // instead of raising.
    for (const auto& entry : std::filesystem::directory_iterator(m_store->Folder(m_path), ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code entryError;
        // An entry whose type cannot be read counts as not a directory. The names cur, new and tmp
        // are left out, so only subfolders are counted.
        if (entry.is_directory(entryError) && name != "cur" && name != "new" && name != "tmp")
            names.push_back(name);
    }
    // Sorting keeps positions stable between calls, whatever order the directory lists entries in.
    std::sort(names.begin(), names.end());
    return names;
}

class NameSpace : public com::Dispatch {
public:
    explicit NameSpace(std::shared_ptr<MailStore> store) : m_store(std::move(store)) {
        DeclareMethod("GetDefaultFolder", [this](com::Args& args) {
            com::CheckArgCount(args, 1);
            if (vb::CLng(com::Arg(args, 0)) != olFolderInbox)
                vb::Raise(vb::err::InvalidProcedureCall);
            // The inbox is created first because the MAPIFolder constructor raises for a folder
            // that does not exist.
            m_store->CreateFolder({"Inbox"});
            return Ref(std::make_shared<MAPIFolder>(m_store, std::vector<std::string>{"Inbox"}));
        });
    }

private:
    std::shared_ptr<MailStore> m_store;
};

class Application : public com::Dispatch {
public:
    // The store for this machine is made once per Application and shared by every NameSpace,
    // folder and item that comes from it.
    Application() : m_store(std::make_shared<MailStore>(MailStore::OfMachine())) {
        DeclareMethod("GetNamespace", [this](com::Args& args) {
            com::CheckArgCount(args, 1);
            // The namespace name is compared case-insensitively, so "mapi" is accepted too.
            if (!vb::EqualsNoCase(vb::CStr(com::Arg(args, 0)), "MAPI"))
                vb::Raise(vb::err::InvalidProcedureCall);
            return Ref(std::make_shared<NameSpace>(m_store));
        });
        DeclareMethod("CreateItem", [this](com::Args& args) {
            com::CheckArgCount(args, 1);
            if (vb::CLng(com::Arg(args, 0)) != olMailItem)
                vb::Raise(vb::err::InvalidProcedureCall);
            // A new mail has no received message, so Send is allowed and the store-backed
            // properties read defaults.
            return Ref(std::make_shared<MailItem>(m_store, std::nullopt));
        });
    }

private:
    std::shared_ptr<MailStore> m_store;
};

} // namespace

com::GUID OutlookClassId() {
    return com::GUID::Parse("{5E0A4C52-3B7D-4F1A-9C61-2D8E7B1F04A3}");
}

void RegisterOutlookAutomation() {
    // Every creation under either ProgID builds a new Application with its own store.
    auto factory = [] { return vb::ObjectRef(std::make_shared<Application>()); };
    com::RegisterFactory(OutlookClassId(), "Outlook.Application", factory);
    static const com::GUID versioned = com::GUID::Parse("{5E0A4C52-3B7D-4F1A-9C61-2D8E7B1F04A8}");
    com::RegisterFactory(versioned, "Outlook.Application.8", factory);
}

} // namespace mail
