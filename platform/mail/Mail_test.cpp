// The mail stand-in: messages read from and written to Maildir folders, the unread flag, sending
// with attachments and its failures, and the automation objects as a client walks them.
#include "platform/mail/MailStore.h"
#include "platform/mail/Outlook.h"
#include "platform/vb/TestError.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Reads a file whole and in binary, so CR LF line ends and NUL bytes come back unchanged.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A single-part text/plain request with CR LF ends; its byte length is the Size checked for a
// listed item below.
const char* const PlainRequest = "From: \"Ann Builder\" <ann@example.org>\r\n"
                                 "To: builder@example.org\r\n"
                                 "Subject: Build Request\r\n"
                                 "MIME-Version: 1.0\r\n"
                                 "Content-Type: text/plain; charset=utf-8\r\n"
                                 "\r\n"
                                 "GET,BUILD,PROJECT C:\\Src\\Tool.vbp,\r\n";

TEST(MailParse, HeadersAndTheFirstPlainTextPart) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* subject;
        const char* senderName;
        const char* senderAddress;
        const char* body;
    };
    // Each case is traced through Parse. The encoded é arrives as the code-page byte 0xE9, and a
    // bare address is also the sender name. With HTML first, the body is the text/plain part
    // "BUILD,", because the CR LF before the boundary belongs to the boundary. Folded lines keep
    // their trailing blank, and empty input leaves every field empty.
    const Case cases[] = {
        {"plain text", PlainRequest, "Build Request", "Ann Builder", "ann@example.org",
         "GET,BUILD,PROJECT C:\\Src\\Tool.vbp,\r\n"},
        {"encoded subject, bare address, LF line ends",
         "From: bob@example.org\nSubject: =?utf-8?q?R=C3=A9sum=C3=A9?=\nContent-Type: text/plain; "
         "charset=utf-8\n"
         "\nline one\nline two\n",
         "R\xE9sum\xE9", "bob@example.org", "bob@example.org", "line one\r\nline two\r\n"},
        {"multipart with HTML first",
         "From: Cy <cy@example.org>\r\nSubject: build request\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n"
         "<p>x</p>\r\n--b\r\nContent-Type: text/plain\r\n\r\nBUILD,\r\n--b--\r\n",
         "build request", "Cy", "cy@example.org", "BUILD,"},
        {"subject as it arrived: a trailing blank stays, folded lines join",
         "From: d@example.org\r\nSubject:  build\r\n request \r\n\r\nx\r\n", "build request ",
         "d@example.org", "d@example.org", "x\r\n"},
        {"encoded words with a blank after them",
         "From: d@example.org\r\nSubject: =?utf-8?q?build_request?= \r\n\r\nx\r\n", "build request ",
         "d@example.org", "d@example.org", "x\r\n"},
        {"not a message at all", "", "", "", "", ""},
    };
    // Each field is checked separately, and c.what names the failing case in the report.
    for (const auto& c : cases) {
        auto message = mail::MailStore::Parse(c.bytes);
        EXPECT_EQ(message.subject, c.subject) << c.what;
        EXPECT_EQ(message.senderName, c.senderName) << c.what;
        EXPECT_EQ(message.senderAddress, c.senderAddress) << c.what;
        EXPECT_EQ(message.body, c.body) << c.what;
    }
}

class MailStoreTest : public ::testing::Test {
protected:
    win::TestMachine machine;
    // Members are built in declaration order, so the store is made after the machine and is rooted
    // at machine.Path()/Mail, as the Outbox path checks below show.
    mail::MailStore store = mail::MailStore::OfMachine();
};

TEST_F(MailStoreTest, MessagesComeInDeliveryOrderAndReadingMovesThemToCur) {
    const auto builder = store.CreateFolder({"Inbox", "Builder"});
    store.Deliver(builder, PlainRequest);
    // Delivered later than the first message, so its name sorts after the first.
    store.Deliver(builder, "From: z@example.org\r\nSubject: second\r\n\r\nx\r\n");
    // The names differ in case from the created folder but still find it.
    auto messages = store.Messages(store.Folder({"inbox", "BUILDER"}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].subject, "Build Request");
    EXPECT_TRUE(messages[0].unread);

    // Marking the message read renames it into cur/ with the seen flag.
    store.SetUnread(messages[0], false);
    EXPECT_EQ(messages[0].file.parent_path().filename(), "cur");
    EXPECT_TRUE(messages[0].file.filename().string().ends_with(":2,S"));
    // The base name is unchanged by the rename, so the read message still lists first.
    auto again = store.Messages(builder);
    EXPECT_FALSE(again[0].unread);
    EXPECT_TRUE(again[1].unread);
    // Clearing the flag leaves the file in cur/ with an empty flag suffix; it lists first again
    // and unread.
    store.SetUnread(again[0], true);
    EXPECT_TRUE(store.Messages(builder)[0].unread);
    EXPECT_VB_ERROR(mail::ErrObjectNotFound, store.Folder({"Inbox", "Missing"}));
}

// What takes a listed message's place before it is read (a larger mail, a pipe, a link to a device
// without end) is refused, not read: a reader that checked the listed size read no more than that.
TEST_F(MailStoreTest, AMessageIsReadNoFurtherThanItsListedSizeAndOnlyAsAFile) {
    const auto builder = store.CreateFolder({"Inbox", "Builder"});
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> swap;
    };
    // Each swap replaces the file after it was listed, so the listed size stays that of
    // PlainRequest.
    const std::vector<Case> cases = {
        {"a larger mail",
         [](const fs::path& file) {
             // Appending 100000 bytes makes the file larger than its listed size.
             std::ofstream(file, std::ios::binary | std::ios::app) << std::string(100000, 'x');
         }},
        {"a pipe",
         [](const fs::path& file) {
             fs::remove(file);
             // A FIFO in the file's place; an ASSERT failure here returns only from the lambda.
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }},
        {"a link to a device",
         [](const fs::path& file) {
             fs::remove(file);
             // A link to a device whose reads never end.
             fs::create_symlink("/dev/zero", file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = store.Deliver(builder, PlainRequest);
        auto listed = store.List(builder);
        ASSERT_EQ(listed.size(), 1u);
        c.swap(file);
        EXPECT_VB_ERROR(mail::ErrPathFileAccess, store.Load(listed[0]));
        // The raise leaves the message unloaded, so none of the swapped bytes are kept.
        EXPECT_FALSE(listed[0].loaded);
        // Removed so that the next case lists exactly one message.
        fs::remove(file);
    }
    const auto file = store.Deliver(builder, PlainRequest);
    auto listed = store.List(builder);
    // The file shrinks after it was listed; the listed size is only an upper bound, so the shorter
    // file is read.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "Subject: short\r\n\r\n";
    store.Load(listed[0]);
    EXPECT_EQ(listed[0].subject, "short") << "a smaller one is read";
}

TEST_F(MailStoreTest, SentMailLandsInTheOutboxWithItsAttachment) {
    mail::Outgoing reply;
    reply.to = {"Ann Builder <ann@example.org>", "bob@example.org"};
    reply.subject = "Your Build was successfull.";
    reply.body = "This is the Plindor auto-response\r\nYour project request was succesfull\r\n\r\n";
    // Five bytes including a NUL, built with an explicit length so the NUL is kept; they must come
    // back unchanged through base64.
    reply.attachments.push_back({"Tool.exe", std::string("MZ\0\x01\xFF", 5)});
    const auto file = store.Send(reply);
    EXPECT_EQ(file.parent_path(), machine.Path() / "Mail" / "Outbox" / "new");

    const std::string bytes = ReadAll(file);
    // Parsed with GMime directly, apart from MailStore::Parse, which is checked on the same bytes
    // afterwards.
    g_mime_init();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(g_mime_message_get_subject(message), "Your Build was successfull.");
    InternetAddressList* to = g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_TO);
    // One recipient with a display name and one bare address, both resolved.
    EXPECT_EQ(internet_address_list_length(to), 2);
    GMimePartIter* parts = g_mime_part_iter_new(GMIME_OBJECT(message));
    std::string attachment;
    // Walks every part; only a leaf with a file name is decoded.
    do {
        GMimeObject* part = g_mime_part_iter_get_current(parts);
        if (GMIME_IS_PART(part) && g_mime_part_get_filename(GMIME_PART(part))) {
            EXPECT_STREQ(g_mime_part_get_filename(GMIME_PART(part)), "Tool.exe");
            GMimeStream* out = g_mime_stream_mem_new();
            g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
            GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
            attachment.assign(reinterpret_cast<const char*>(array->data), array->len);
            g_object_unref(out);
        }
    } while (g_mime_part_iter_next(parts));
    g_mime_part_iter_free(parts);
    EXPECT_EQ(attachment, std::string("MZ\0\x01\xFF", 5));
    const auto read = mail::MailStore::Parse(bytes);
    ASSERT_EQ(read.attachments.size(), 1u) << "the store reads attachments back";
    EXPECT_EQ(read.attachments[0].name, "Tool.exe");
    EXPECT_EQ(read.attachments[0].bytes, attachment);
    // Each object made here is released by hand, since none is wrapped.
    g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
}

TEST_F(MailStoreTest, SendingFailsWithoutAnAddressAndDeliversNothing) {
    mail::Outgoing nobody;
    nobody.subject = "x";
    mail::Outgoing displayName = nobody;
    displayName.to = {"Ann Builder"};
    // No recipient at all, and a display name without an address, must both raise before anything
    // reaches Outbox/new, which may be missing or empty.
    for (const auto& mail : {nobody, displayName}) {
        EXPECT_VB_ERROR(mail::ErrSendFailed, store.Send(mail));
        EXPECT_FALSE(fs::exists(machine.Path() / "Mail" / "Outbox" / "new") &&
                     !fs::is_empty(machine.Path() / "Mail" / "Outbox" / "new"));
    }
}

TEST_F(MailStoreTest, AConfiguredSendmailGetsTheMessageAndCanRefuseIt) {
    const fs::path script = machine.Path() / "fake-sendmail";
    {
        std::ofstream out(script);
        // The fake sendmail copies its standard input to "<script>.out" and exits with
        // FAKE_SENDMAIL_EXIT, or 0 when it is unset.
        out << "#!/bin/sh\ncat > \"$0.out\"\nexit ${FAKE_SENDMAIL_EXIT:-0}\n";
    }
    // Gives the owner execute permission, so posix_spawn can run the script through its #! line.
    fs::permissions(script, fs::perms::owner_all);
    win::Registry::SetString(win::HKEY_CURRENT_USER, "Software\\Tamsik\\Mail", "Sendmail",
                             "Z:" + script.string());
    mail::Outgoing reply;
    reply.to = {"ann@example.org"};
    reply.subject = "Plindor GET succeeded.";
    store.Send(reply);
    // The .out file holds what the script read on standard input, so the message's headers must
    // appear in it.
    EXPECT_NE(ReadAll(script.string() + ".out").find("Subject: Plindor GET succeeded."), std::string::npos);

    // Reaches the script because the spawn passes this process's environment; exit 1 must fail the
    // send.
    setenv("FAKE_SENDMAIL_EXIT", "1", 1);
    EXPECT_VB_ERROR(mail::ErrSendFailed, store.Send(reply));
    // Unset so that later sends in this process exit 0 again.
    unsetenv("FAKE_SENDMAIL_EXIT");
}

// The automation objects, walked late-bound as the build manager does.

class OutlookTest : public MailStoreTest {
protected:
    OutlookTest() { mail::RegisterOutlookAutomation(); }

    static std::shared_ptr<com::Dispatch> Obj(const vb::Variant& value) {
        return std::dynamic_pointer_cast<com::Dispatch>(value.Object());
    }
    // Walks from the application object through the namespace and default folder to "Builder"
    // late-bound, making new objects on each call.
    std::shared_ptr<com::Dispatch> Builder() {
        // Both the versioned name here and the plain name used below create the application
        // object.
        auto outlook = std::dynamic_pointer_cast<com::Dispatch>(com::CreateObject("Outlook.Application.8"));
        auto nameSpace = Obj(outlook->Call("GetNamespace", {vb::Variant("MAPI")}));
        auto inbox = Obj(nameSpace->Call("GetDefaultFolder", {vb::Variant(6)}));
        return Obj(Obj(inbox->Get("Folders"))->Call("Item", {vb::Variant("Builder")}));
    }
};

TEST_F(OutlookTest, ARequestIsReadRepliedToAndMarkedRead) {
    store.Deliver(store.CreateFolder({"Inbox", "Builder"}), PlainRequest);
    auto items = Obj(Builder()->Get("Items"));
    ASSERT_EQ(vb::CLng(items->Get("Count")), 1);
    // Items are numbered from 1.
    auto request = Obj(items->Call("Item", {vb::Variant(1)}));
    EXPECT_EQ(vb::CStr(request->Get("Subject")), "Build Request");
    EXPECT_TRUE(vb::CBool(request->Get("UnRead")));
    EXPECT_EQ(vb::CStr(request->Get("SenderName")), "Ann Builder");

    auto outlook = std::dynamic_pointer_cast<com::Dispatch>(com::CreateObject("Outlook.Application"));
    auto reply = Obj(outlook->Call("CreateItem", {vb::Variant(0)}));
    auto recipients = Obj(reply->Get("Recipients"));
    // The display name is added, removed by its position, and replaced by the address, since a
    // bare name would fail the send.
    recipients->Call("Add", {request->Get("SenderName")});
    recipients->Call("Remove", {vb::Variant(1)});
    recipients->Call("Add", {request->Get("SenderEmailAddress")});
    reply->Let("Subject", vb::Variant("Your Build failed."));
    reply->Let("Body", vb::Variant("unsuccesfull"));
    // Adding a file that does not exist raises 53 at once, and nothing is attached.
    EXPECT_VB_ERROR(mail::ErrFileNotFound,
                    Obj(reply->Get("Attachments"))->Call("Add", {vb::Variant("C:\\missing.log")}));
    reply->Call("Send");
    // A second Send of the same item fails, and 958 finds only one file in Outbox/new.
    EXPECT_VB_ERROR(mail::ErrSendFailed, reply->Call("Send"));

    // Setting UnRead on the item renames the file; a fresh walk lists the message as read.
    request->Let("UnRead", vb::Variant(false));
    auto after = Obj(Obj(Builder()->Get("Items"))->Call("Item", {vb::Variant(1)}));
    EXPECT_FALSE(vb::CBool(after->Get("UnRead")));
    EXPECT_EQ(std::distance(fs::directory_iterator(machine.Path() / "Mail" / "Outbox" / "new"),
                            fs::directory_iterator()),
              1);
}

// An attachment is named by the file name of its path, "C:Build.log" being Build.log on drive C.
TEST_F(OutlookTest, AnAttachmentIsNamedByItsPathsFileName) {
    win::WriteFileAtomic(win::ToNative("C:\\Build.log"), "log");
    auto outlook = std::dynamic_pointer_cast<com::Dispatch>(com::CreateObject("Outlook.Application"));
    // All three spellings name the same file, including the drive-relative "C:Build.log".
    for (const char* path : {"C:\\Build.log", "C:/Build.log", "C:Build.log"}) {
        SCOPED_TRACE(path);
        auto reply = Obj(outlook->Call("CreateItem", {vb::Variant(0)}));
        Obj(reply->Get("Recipients"))->Call("Add", {vb::Variant("ann@example.org")});
        Obj(reply->Get("Attachments"))->Call("Add", {vb::Variant(path)});
        reply->Call("Send");
    }
    int sent = 0;
    for (const auto& entry : fs::directory_iterator(machine.Path() / "Mail" / "Outbox" / "new")) {
        const std::string bytes = ReadAll(entry.path());
        EXPECT_NE(bytes.find("filename=Build.log"), std::string::npos) << bytes;
        // No "C:" appears anywhere in the sent bytes, so only the file name of the path goes out.
        EXPECT_EQ(bytes.find("C:"), std::string::npos) << bytes;
        ++sent;
    }
    EXPECT_EQ(sent, 3);
}

// The flag "F" (FlagStatus olFlagMarked) is a flag letter of its own beside the seen flag: setting it
// leaves the message unread, and of two readers that flag one listed message, one succeeds.
TEST_F(OutlookTest, AFlagStandsBesideTheReadMarkAndIsSetOnce) {
    const auto builder = store.CreateFolder({"Inbox", "Builder"});
    store.Deliver(builder, PlainRequest);
    auto items = Obj(Builder()->Get("Items"));
    auto request = Obj(items->Call("Item", {vb::Variant(1)}));
    // A second item for the same message, listed before any renames, so its file name goes stale.
    auto other = Obj(Obj(Builder()->Get("Items"))->Call("Item", {vb::Variant(1)}));
    EXPECT_EQ(vb::CLng(request->Get("FlagStatus")), 0);
    // Lists again on each call, so it shows the name on disk rather than the item's copy.
    const auto name = [&] { return store.List(builder).at(0).file.filename().string(); };
    struct Step {
        const char* property;
        long value;
        const char* ending;
        bool unread, flagged;
    };
    // Setting 2 twice keeps ":2,F". UnRead false adds S, giving ":2,FS", and setting 1 or 0 clears
    // F. In every step FlagStatus reads back 2 when flagged and 0 otherwise.
    const Step steps[] = {
        {"FlagStatus", 2, ":2,F", true, true},   {"FlagStatus", 2, ":2,F", true, true},
        {"UnRead", 0, ":2,FS", false, true},     {"FlagStatus", 1, ":2,S", false, false},
        {"FlagStatus", 2, ":2,FS", false, true}, {"FlagStatus", 0, ":2,S", false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.property) + " " + std::to_string(step.value));
        if (std::string_view(step.property) == "UnRead")
            request->Let("UnRead", vb::Variant(step.value != 0));
        else
            request->Let("FlagStatus", vb::Variant(step.value));
        EXPECT_TRUE(name().ends_with(step.ending)) << name();
        const auto listed = store.List(builder).at(0);
        EXPECT_EQ(listed.unread, step.unread);
        EXPECT_EQ(listed.flagged, step.flagged);
        EXPECT_EQ(vb::CLng(request->Get("FlagStatus")), step.flagged ? 2 : 0);
    }
    // The stale item's file has moved, so it gets 53.
    EXPECT_VB_ERROR(mail::ErrFileNotFound, other->Let("FlagStatus", vb::Variant(2)));
    // 3 is rejected with InvalidProcedureCall, and the name stays as 1019 checks.
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, request->Let("FlagStatus", vb::Variant(3)));
    EXPECT_TRUE(name().ends_with(":2,S")) << name();
}

// The first flag of an item holds its message for as long as the item lives, through the renames
// of its marks: no other item, nor the store, can hold it meanwhile; once the item goes, another can.
TEST_F(OutlookTest, FlaggingAnItemHoldsItsMessageWhileTheItemLives) {
    const auto builder = store.CreateFolder({"Inbox", "Builder"});
    store.Deliver(builder, PlainRequest);
    const auto item = [&] { return Obj(Obj(Builder()->Get("Items"))->Call("Item", {vb::Variant(1)})); };
    auto holder = item();
    holder->Let("FlagStatus", vb::Variant(2));
    auto other = item();
    // The first item's hold blocks this second item, even though both are in this process.
    EXPECT_VB_ERROR(mail::ErrPermissionDenied, other->Let("FlagStatus", vb::Variant(2)));
    EXPECT_TRUE(store.List(builder).at(0).flagged);
    // The holder's own renames keep the hold, which stays with the open file.
    holder->Let("FlagStatus", vb::Variant(2));
    holder->Let("UnRead", vb::Variant(false));
    holder->Let("FlagStatus", vb::Variant(0));
    EXPECT_VB_ERROR(mail::ErrPermissionDenied, store.Hold(store.List(builder).at(0)));
    // Dropping the last reference to the item lets its hold go, so the store can take one.
    holder.reset();
    auto moved = store.Hold(store.List(builder).at(0));
    // The hold moves into a const local and keeps the lock until the test ends, so a new item gets
    // 70.
    const mail::MessageHold hold = std::move(moved);
    EXPECT_VB_ERROR(mail::ErrPermissionDenied, item()->Let("FlagStatus", vb::Variant(2)));
    // The item from before the renames still has the old name, so it gets 53.
    EXPECT_VB_ERROR(mail::ErrFileNotFound, other->Let("FlagStatus", vb::Variant(2)));
}

TEST_F(OutlookTest, AMissingRequestFolderIsAnError) {
    // No Builder folder was made, so looking it up raises ErrObjectNotFound.
    EXPECT_VB_ERROR(mail::ErrObjectNotFound, Builder());
}

// Another reader (a second program watching the inbox) marks a listed message read: the listing
// still answers UnRead and Size without the file, and reading or marking the message is error 53,
// not a file-system exception.
TEST_F(OutlookTest, AMessageMovedByAnotherReaderIsFileNotFound) {
    const auto builder = store.CreateFolder({"Inbox", "Builder"});
    store.Deliver(builder, PlainRequest);
    store.Deliver(builder, PlainRequest);
    auto items = Obj(Builder()->Get("Items"));
    auto first = Obj(items->Call("Item", {vb::Variant(1)}));
    auto second = Obj(items->Call("Item", {vb::Variant(2)}));
    // Loads the second item before the other reader moves it.
    EXPECT_EQ(vb::CStr(second->Get("Subject")), "Build Request");
    const auto stale = store.List(builder);
    auto messages = stale;
    // Copies of the listing, renamed into cur/ as another reader would.
    for (auto& message : messages)
        store.SetUnread(message, false); // the other reader
    // UnRead and Size are answered from the listing without touching the file.
    EXPECT_TRUE(vb::CBool(first->Get("UnRead"))) << "as listed";
    EXPECT_EQ(vb::CLng(first->Get("Size")), static_cast<long>(std::string(PlainRequest).size()));
    // The first item was never loaded, so reading its Subject needs the file, which is gone.
    EXPECT_VB_ERROR(mail::ErrFileNotFound, first->Get("Subject"));
    EXPECT_VB_ERROR(mail::ErrFileNotFound, first->Let("UnRead", vb::Variant(false)));
    EXPECT_VB_ERROR(mail::ErrFileNotFound, second->Let("UnRead", vb::Variant(false)));
    EXPECT_EQ(vb::CStr(second->Get("Subject")), "Build Request") << "read before it was moved";
    auto again = stale[0];
    // A copy of the stale listing fails the same way through the store itself.
    EXPECT_VB_ERROR(mail::ErrFileNotFound, store.SetUnread(again, false));

    fs::remove_all(builder / "cur");
    // messages[1] now lies in cur/, which is gone entirely, so the error is 76 rather than 53.
    EXPECT_VB_ERROR(mail::ErrPathNotFound, store.SetUnread(messages[1], true));
}

} // namespace
