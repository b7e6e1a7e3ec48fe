#pragma once
// VSSItem: one project or file of a source-control database, as seen by the logged-in user.
//
// Rules of the working folder: a file that is not checked out is kept read-only there; a checked-out
// file is writable. A writable local copy is never overwritten unless the caller passes
// VSSFLAG_REPREPLACE (Flags.h): Checkout fails with err::WritableCopy (0x80040000), and Get leaves
// the copy alone and fails with err::WritableCopy after fetching everything else (a writable copy
// equal to the latest version is only made read-only). Get never touches the copy that the user has
// checked out.
//
// The local path of a call ("local") may be empty: the item's LocalSpec is used then, or, for
// Checkin and UndoCheckout, the path it was checked out to. LocalSpec is the user's working folder of
// the project (or of the nearest project above it that has one, with the names below it appended),
// followed by the file name for a file; "" when no working folder applies.
//
// Late-bound (com::Dispatch): Name, Spec, Type, LocalSpec, IsCheckedOut, IsDifferent([Local]),
// VersionNumber, Items([IncludeDeleted]), Get([Local], [Flags]), Checkout/CheckOut([Comment],
// [Local], [Flags]), Checkin([Comment], [Local], [Flags]), UndoCheckout([Local], [Flags]),
// Label(Label, [Comment]). In C++, item->Get(...) is the source-control get; the by-name access of
// the base class is reached as com::Dispatch (com::CallByName).
#include "platform/com/Dispatch.h"
#include "platform/sourcesafe/Session.h"

#include <memory>
#include <string>
#include <vector>

namespace sourcesafe {

class VSSItems;

class VSSItem : public com::Dispatch {
public:
    VSSItem(std::shared_ptr<sourcesafe::Session> session, Id id);

    std::string Name() const; // "$/" for the root
    std::string Spec() const; // "$/App/Form1.frm"
    int Type() const;         // 0 project, 1 file
    std::string LocalSpec() const;
    // 0 not checked out, 1 checked out by another user, 2 by the logged-in user (a project: 0).
    int IsCheckedOut() const;
    // Whether the local copy differs from the latest version (a missing copy differs). For a project,
    // whether any file at or below it differs.
    bool IsDifferent(const std::string& local = {}) const;
    // The latest version, number 1 being the first; a project counts its changes of content.
    int VersionNumber() const;

    // Writes the latest version read-only into the working folder; a project writes its files, and
    // with VSSFLAG_RECURSYES its sub-projects too.
    void Get(const std::string& local = {}, long flags = 0);
    // Files only. Fails with err::CheckedOutByOther or err::AlreadyCheckedOut when checked out.
    void Checkout(const std::string& comment = {}, const std::string& local = {}, long flags = 0);
    void CheckOut(const std::string& comment = {}, const std::string& local = {}, long flags = 0) {
        Checkout(comment, local, flags);
    }
    // Stores the local copy as a new version when it changed, then releases the check-out and makes
    // the copy read-only (VSSFLAG_KEEPYES keeps it checked out).
    void Checkin(const std::string& comment = {}, const std::string& local = {}, long flags = 0);
    // Releases the check-out and puts the latest version back into the local copy, read-only.
    void UndoCheckout(const std::string& local = {}, long flags = 0);
    // Labels the item (a project: with everything below it). At most 31 characters.
    void Label(const std::string& label, const std::string& comment = {});
    // The direct children: projects first, then files, each by name.
    std::shared_ptr<VSSItems> Items(bool includeDeleted = false) const;

    Id ItemId() const { return m_id; }

private:
    ItemRecord Record() const;
    Store& Db() const { return *m_session->store; }
    const UserRecord& Me() const { return m_session->user; }
    std::string LocalSpecOf(const ItemRecord& item) const;
    std::string RequireLocal(const std::string& local, const ItemRecord& item) const;
    ItemRecord RequireFile(const char* operation) const;
    // The file's check-out, which must be the current user's.
    CheckoutRecord RequireMyCheckout(const ItemRecord& item) const;
    void GetFile(const ItemRecord& file, const std::string& target, long flags,
                 std::vector<std::string>& skipped);
    void GetProject(const ItemRecord& project, const std::string& folder, bool explicitFolder, long flags,
                    std::vector<std::string>& skipped);
    bool Differs(const ItemRecord& item, const std::string& target, bool explicitTarget) const;
    void LabelTree(const ItemRecord& item, const std::string& label, const std::string& comment);

    std::shared_ptr<sourcesafe::Session> m_session;
    Id m_id;
};

// VSSItems: the children of a project, by position from 1. Late-bound: Count, Item(Index).
class VSSItems : public com::Dispatch {
public:
    explicit VSSItems(std::vector<std::shared_ptr<VSSItem>> items);

    long Count() const { return static_cast<long>(m_items.size()); }
    // Throws vb::Error 9 (subscript out of range) outside 1..Count.
    std::shared_ptr<VSSItem> Item(long index) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::shared_ptr<VSSItem>> m_items;
};

} // namespace sourcesafe
