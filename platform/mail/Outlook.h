#pragma once
// The mail application's automation objects over the Maildir store (MailStore.h), late-bound as the
// build manager uses them:
//
//   Application  GetNamespace("MAPI") -> NameSpace; CreateItem(0) -> a new MailItem
//   NameSpace    GetDefaultFolder(6) -> the inbox (MAPIFolder); other folder numbers raise 5
//   MAPIFolder   Name; Folders -> Folders; Items -> Items
//   Folders      Count; Item(name or position from 1); a missing name raises ErrObjectNotFound
//   Items        Count; Item(position from 1), a snapshot of the folder taken when Items was read
//   MailItem     Subject, Body (get and let); UnRead (let False marks the message read in the store);
//                FlagStatus (0 olNoFlag, 1 olFlagComplete, 2 olFlagMarked: the store's flag "F" is
//                olFlagMarked; let 2 sets it, 0 or 1 clear it, anything else raises 5); Size (the message
//                file's bytes; 0 for a new mail); SenderName, SenderEmailAddress; Recipients; Attachments;
//                Send
//
// A received item is read from its file only when Subject, Body or a sender is first asked for:
// UnRead, FlagStatus and Size cost nothing. When another reader moved the message since Items was
// read (marked it read, say), those reads and the lets of UnRead and FlagStatus raise 53 (the
// store's rule, MailStore.h). The first let of FlagStatus 2 on an item holds its message first (the
// store's Hold), and the item keeps that hold for as long as it lives: while it does, that let on
// any other item of the message, in this program or another, raises 70 and changes nothing.
//   Recipients   Add(name) -> Recipient (Name); Count; Item(position); Remove(position)
//   Attachments  Add(path): reads the file at once (53 when it cannot be read or is not a regular
//                file, never waiting on a pipe; 7 naming it when it is larger than
//                kMaxAttachmentSize, refused before any of it is read); Count
//
// Send raises ErrSendFailed with the reason when there is no recipient, a name is not a mail
// address, or the outbox or sendmail refuse it; nothing is delivered then. A sent item cannot be
// sent again (ErrSendFailed).
//
//   mail::RegisterOutlookAutomation();
//   auto outlook = com::CreateObject("Outlook.Application.8");
#include "platform/com/Guid.h"

#include <cstddef>

namespace mail {

// The largest file Attachments.Add takes.
inline constexpr std::size_t kMaxAttachmentSize = 64 * 1024 * 1024;

// The class identifier of "Outlook.Application" (and ".8") in this stand-in.
com::GUID OutlookClassId();

// Makes the application creatable by its ProgIDs in this program.
void RegisterOutlookAutomation();

} // namespace mail
