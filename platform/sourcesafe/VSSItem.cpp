/*
 * Implements a source-control item and its child list as late-bound objects. The constructor
 * registers each property and method by name, converting arguments left to right. The typed
 * methods then read the item's record afresh from the session's store on every call. RequireLocal
 * picks each operation's local path: an explicit path, or the working-folder path that LocalSpecOf
 * finds by walking up the project chain. Get, Checkout, Checkin and UndoCheckout pair store
 * changes with read-only or writable marks on the local copy, ordered around the transaction
 * commit so that an interrupted call leaves a state the next call can finish. VSSItems hands out
 * child items by position counted from 1.
 */
#include "platform/sourcesafe/VSSItem.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/Flags.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/StepHook.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"

namespace sourcesafe {
namespace {

// True only when every bit of flag is set in flags, so a multi-bit flag needs all its bits; a flag
// of 0 always matches.
bool HasFlag(long flags, long flag) {
    return (flags & flag) == flag;
}

} // namespace

// The session is held by shared pointer, so a handle keeps working after the object that handed it
// out is released. Only the id is stored, and each member looks the item up again when called.
VSSItem::VSSItem(std::shared_ptr<sourcesafe::Session> session, Id id)
    : m_session(std::move(session)), m_id(id) {
    // Each method converts its arguments into named locals, left to right as VB does, so the first
    // bad argument decides the error whichever order the compiler evaluates a call's operands in.
    auto text = [](const com::Args& args, std::size_t i) { return vb::CStr(com::OptionalArg(args, i, "")); };
    // A missing optional number becomes 0, so HasFlag finds no non-zero flag in an omitted Flags
    // argument.
    auto number = [](const com::Args& args, std::size_t i) {
        return long{vb::CLng(com::OptionalArg(args, i, 0))};
    };
    DeclareProperty("Name", [this] { return Name(); });
    DeclareProperty("Spec", [this] { return Spec(); });
    DeclareProperty("Type", [this] { return Type(); });
    DeclareProperty("LocalSpec", [this] { return LocalSpec(); });
    DeclareProperty("IsCheckedOut", [this] { return IsCheckedOut(); });
    // The IsDifferent argument is optional; an empty string leads to the item's own local spec in
    // RequireLocal.
    DeclareProperty("IsDifferent", [this, text](const com::Args& args) {
        com::CheckArgCount(args, 1);
        return IsDifferent(text(args, 0));
    });
    DeclareProperty("VersionNumber", [this] { return VersionNumber(); });
    DeclareProperty("Items", [this](const com::Args& args) {
        com::CheckArgCount(args, 1);
        // The child list is wrapped as an object reference so late-bound callers can read Count
        // and Item from it.
        return vb::ObjectRef(Items(vb::CBool(com::OptionalArg(args, 0, false))));
    });
    DeclareMethod("Get", [this, text, number](com::Args& args) {
        com::CheckArgCount(args, 2);
        const auto local = text(args, 0);
        const auto flags = number(args, 1);
        Get(local, flags);
    });
    // Names are found without regard to case, so this serves CheckOut as well.
    DeclareMethod("Checkout", [this, text, number](com::Args& args) {
        com::CheckArgCount(args, 3);
        const auto comment = text(args, 0);
        const auto local = text(args, 1);
        const auto flags = number(args, 2);
        Checkout(comment, local, flags);
    });
    DeclareMethod("Checkin", [this, text, number](com::Args& args) {
        com::CheckArgCount(args, 3);
        const auto comment = text(args, 0);
        const auto local = text(args, 1);
        const auto flags = number(args, 2);
        Checkin(comment, local, flags);
    });
    DeclareMethod("UndoCheckout", [this, text, number](com::Args& args) {
        com::CheckArgCount(args, 2);
        const auto local = text(args, 0);
        const auto flags = number(args, 1);
        UndoCheckout(local, flags);
    });
    DeclareMethod("Label", [this, text](com::Args& args) {
        com::CheckArgCount(args, 2);
        // The label is the one required argument: it is read with Arg rather than OptionalArg, so
        // no empty default is supplied. An empty label still reaches Label and fails there.
        const auto label = vb::CStr(com::Arg(args, 0));
        const auto comment = text(args, 1);
        Label(label, comment);
    });
}

// Read on every call and never cached, so changes made through another session, such as a new
// version or a check-out, are seen at once.
ItemRecord VSSItem::Record() const {
    return Db().Item(m_id);
}

std::string VSSItem::Name() const {
    const ItemRecord item = Record();
    // The root is the record with parent 0 and is reported as "$/" whatever name it stores.
    return item.parent == 0 ? "$/" : item.name;
}

std::string VSSItem::Spec() const {
    return Db().SpecOf(m_id);
}

int VSSItem::Type() const {
    // The stored type enum is cast to the late-bound number; the header gives 0 for a project and
    // 1 for a file.
    return static_cast<int>(Record().type);
}

// Recurses upward. A project with its own working folder ends the walk, and a root without one
// yields "". Every other item appends its name to its parent's result. Example: with C:\w set for
// $/App and nothing for $/App/Lib, Util.bas resolves through Lib (C:\w\Lib) to C:\w\Lib\Util.bas.
// An empty result anywhere up the chain stays empty, so an item under a project without a working
// folder has none either.
std::string VSSItem::LocalSpecOf(const ItemRecord& item) const {
    if (item.type == ItemType::Project) {
        if (auto folder = Db().WorkingFolder(Me().id, item.id))
            return TrimFolder(*folder);
        if (item.parent == 0)
            return {};
    }
    const std::string parent = LocalSpecOf(Db().Item(item.parent));
    return parent.empty() ? std::string() : JoinWindows(parent, item.name);
}

std::string VSSItem::LocalSpec() const {
    return LocalSpecOf(Record());
}

// An explicit path always wins. Otherwise the derived local spec is used, and an empty one fails
// with NoWorkingFolder, so callers never get an empty target.
std::string VSSItem::RequireLocal(const std::string& local, const ItemRecord& item) const {
    if (!local.empty())
        return local;
    std::string spec = LocalSpecOf(item);
    if (spec.empty())
        Fail(err::NoWorkingFolder, "No working folder is set for " + Db().SpecOf(item.id));
    return spec;
}

// Guards the file-only operations; the operation text only fills the error message.
ItemRecord VSSItem::RequireFile(const char* operation) const {
    ItemRecord item = Record();
    if (item.type != ItemType::File)
        Fail(err::WrongItemType,
             std::string(operation) + " works on files; " + Db().SpecOf(m_id) + " is a project");
    return item;
}

// A project always reports 0. A file reports 2 when the check-out's user id is the session user's,
// and 1 for any other user.
int VSSItem::IsCheckedOut() const {
    if (Record().type != ItemType::File)
        return 0;
    const auto checkout = Db().Checkout(m_id);
    if (!checkout)
        return 0;
    return checkout->user == Me().id ? 2 : 1;
}

int VSSItem::VersionNumber() const {
    return Db().LatestVersion(m_id);
}

// With explicitTarget, children's paths are joined by name under target. Otherwise each child uses
// its own local spec, which can point elsewhere when a sub-project has its own working folder. A
// child with no derivable path is skipped rather than counted as different. A missing local file
// always differs. The walk stops at the first difference, and sub-projects are searched whatever
// the flags.
bool VSSItem::Differs(const ItemRecord& item, const std::string& target, bool explicitTarget) const {
    if (item.type == ItemType::File) {
        const auto local = ReadLocalFile(target);
        return !local || *local != Db().Content(item.id);
    }
    for (const ItemRecord& child : Db().Children(item.id)) {
        const std::string childTarget = explicitTarget ? JoinWindows(target, child.name) : LocalSpecOf(child);
        if (!childTarget.empty() && Differs(child, childTarget, explicitTarget))
            return true;
    }
    return false;
}

bool VSSItem::IsDifferent(const std::string& local) const {
    const ItemRecord item = Record();
    // A non-empty argument switches the project walk to name-joined paths below it.
    return Differs(item, RequireLocal(local, item), !local.empty());
}

// ---------------------------------------------------------------- get

void VSSItem::GetFile(const ItemRecord& file, const std::string& target, long flags,
                      std::vector<std::string>& skipped) {
    // Only the exact path recorded for the user's own check-out is spared; a get of the same file
    // to another path is handled like any other copy.
    const auto checkout = Db().Checkout(file.id);
    if (checkout && checkout->user == Me().id && SameWindowsPath(checkout->local, target))
        return; // the user's own checked-out copy holds their work
    const std::string content = Db().Content(file.id);
    const auto existing = ReadLocalFile(target);
    // Equal content counts as already fetched even if the copy is writable: it is only marked
    // read-only, so no bytes are rewritten.
    if (existing && *existing == content) {
        SetLocalReadOnly(target, true);
        return;
    }
    // A differing writable copy may hold edits: its path is collected for the error Get raises at
    // the end, unless replace was asked. A read-only copy is taken as unedited and overwritten.
    if (existing && !IsLocalReadOnly(target) && !HasFlag(flags, VSSFLAG_REPREPLACE)) {
        skipped.push_back(target);
        return;
    }
    WriteLocalFile(target, content, true);
}

void VSSItem::GetProject(const ItemRecord& project, const std::string& folder, bool explicitFolder,
                         long flags, std::vector<std::string>& skipped) {
    // Files are always fetched, but sub-projects only with VSSFLAG_RECURSYES. Without an explicit
    // folder, each child's target comes from its own local spec.
    for (const ItemRecord& child : Db().Children(project.id)) {
        const std::string target = explicitFolder ? JoinWindows(folder, child.name) : LocalSpecOf(child);
        if (child.type == ItemType::File)
            GetFile(child, target, flags, skipped);
        else if (HasFlag(flags, VSSFLAG_RECURSYES))
            GetProject(child, target, explicitFolder, flags, skipped);
    }
}

void VSSItem::Get(const std::string& local, long flags) {
    const ItemRecord item = Record();
    const std::string target = RequireLocal(local, item);
    std::vector<std::string> skipped;
    if (item.type == ItemType::File)
        GetFile(item, target, flags, skipped);
    else
        GetProject(item, target, !local.empty(), flags, skipped);
    // Every file is processed before any error is raised, so one writable copy does not stop the
    // rest. For example, two skipped paths a and b give "a, b" in the message.
    if (skipped.empty())
        return;
    std::string list;
    for (const std::string& path : skipped)
        list += (list.empty() ? "" : ", ") + path;
    Fail(err::WritableCopy, "A writable copy exists and was not replaced: " + list +
                                "; keep its changes elsewhere, then get with replace");
}

// ---------------------------------------------------------------- check-out, check-in, undo

// The copy is written read-only before the check-out is recorded and made writable after: a crash
// in between leaves either a fetched copy (as after a get) or a recorded check-out of a read-only
// copy, which the next check-out finishes - never a writable copy that nothing records.
void VSSItem::Checkout(const std::string& comment, const std::string& local, long flags) {
    // Type and target are checked before the transaction opens, so a project or a missing working
    // folder fails with nothing begun.
    const ItemRecord item = RequireFile("Check-out");
    const std::string target = RequireLocal(local, item);
    sql::Transaction tx(Db().Db());
    // For an existing check-out, another user's fails. The user's own check-out to the same path,
    // with a read-only copy present, is the interrupted case described above and is finished by
    // making the copy writable. Any other check-out of their own fails with AlreadyCheckedOut.
    if (const auto checkout = Db().Checkout(item.id)) {
        if (checkout->user != Me().id)
            Fail(err::CheckedOutByOther, Db().SpecOf(item.id) + " is checked out by " + checkout->userName);
        if (SameWindowsPath(checkout->local, target) && LocalFileExists(target) && IsLocalReadOnly(target)) {
            SetLocalReadOnly(target, false); // an interrupted check-out of the same copy
            return;
        }
        Fail(err::AlreadyCheckedOut,
             "You already have " + Db().SpecOf(item.id) + " checked out to " + checkout->local);
    }
    // A writable copy with no check-out may hold edits, so it is refused unless replace was
    // passed; a read-only or missing copy is simply overwritten.
    if (LocalFileExists(target) && !IsLocalReadOnly(target) && !HasFlag(flags, VSSFLAG_REPREPLACE))
        Fail(err::WritableCopy, "A writable copy of " + target +
                                    " already exists; keep its changes elsewhere, then replace it (get or "
                                    "check out with replace)");
    // The record and the read-only copy both come before Commit; the copy becomes writable only
    // after it.
    Db().SetCheckout(item.id, Me(), target, comment);
    WriteLocalFile(target, Db().Content(item.id), true);
    // Marks the two points between which the ordering above matters: after the copy is written,
    // and after the commit.
    ReachedStep("checkout: copy written");
    tx.Commit();
    ReachedStep("checkout: committed");
    SetLocalReadOnly(target, false);
}

// No check-out fails with NotCheckedOut, and someone else's fails with CheckedOutByOther; only the
// user's own record is returned.
CheckoutRecord VSSItem::RequireMyCheckout(const ItemRecord& item) const {
    const auto checkout = Db().Checkout(item.id);
    if (!checkout)
        Fail(err::NotCheckedOut, Db().SpecOf(item.id) + " is not checked out");
    if (checkout->user != Me().id)
        Fail(err::CheckedOutByOther, Db().SpecOf(item.id) + " is checked out by " + checkout->userName);
    return *checkout;
}

// The copy turns read-only before the commit: a crash leaves the check-out recorded (check in
// again) or everything done, never a writable copy that no check-out records.
void VSSItem::Checkin(const std::string& comment, const std::string& local, long flags) {
    // The check-out is looked up inside the transaction. Its recorded path is the default target,
    // so a copy checked out to another folder is read back from there.
    const ItemRecord item = RequireFile("Check-in");
    sql::Transaction tx(Db().Db());
    const CheckoutRecord checkout = RequireMyCheckout(item);
    const std::string target = local.empty() ? checkout.local : local;
    const auto content = ReadLocalFile(target);
    if (!content)
        Fail(err::LocalFile, "The local copy " + target + " does not exist");
    // A version is added only when the bytes differ from the latest, so an unchanged check-in
    // leaves VersionNumber as it was.
    if (*content != Db().Content(item.id))
        Db().AddVersion(item.id, *content, Me(), comment);
    // With VSSFLAG_KEEPYES, the new version is committed while the check-out and the writable copy
    // stay as they are.
    if (HasFlag(flags, VSSFLAG_KEEPYES)) {
        tx.Commit();
        return;
    }
    // The check-out is removed and the copy made read-only before the commit. If the step or the
    // commit throws, the copy is made writable again inside vb::ResumeNext, because the check-out
    // still stands, and the first exception is rethrown.
    Db().RemoveCheckout(item.id);
    SetLocalReadOnly(target, true);
    try {
        ReachedStep("checkin: copy read-only");
        tx.Commit();
    } catch (...) {
        // Still checked out: the user's copy stays editable.
        vb::ResumeNext([&] { SetLocalReadOnly(target, false); });
        throw;
    }
}

// A crash after the copy is written leaves the check-out recorded with the stored version in a
// read-only copy; undoing again finishes it.
void VSSItem::UndoCheckout(const std::string& local, long /*flags*/) {
    // Unlike Checkout, there is no writable-copy check here: any local edits are overwritten with
    // the stored version, written read-only.
    const ItemRecord item = RequireFile("Undo check-out");
    sql::Transaction tx(Db().Db());
    const CheckoutRecord checkout = RequireMyCheckout(item);
    const std::string target = local.empty() ? checkout.local : local;
    Db().RemoveCheckout(item.id);
    WriteLocalFile(target, Db().Content(item.id), true);
    ReachedStep("undo: copy written");
    tx.Commit();
}

// ---------------------------------------------------------------- labels and children

void VSSItem::LabelTree(const ItemRecord& item, const std::string& label, const std::string& comment) {
    // Each item gets the label, and a project passes it to every descendant, all inside the
    // caller's one transaction.
    Db().AddLabel(item.id, label, comment, Me());
    if (item.type == ItemType::Project)
        for (const ItemRecord& child : Db().Children(item.id))
            LabelTree(child, label, comment);
}

void VSSItem::Label(const std::string& label, const std::string& comment) {
    // Text rules are checked before any transaction: not empty, no blank at either end, at most
    // kMaxLabelLength characters, and no byte below 0x20, so a tab fails. Because of the unsigned
    // cast, bytes of 0x80 and above pass the control check.
    if (label.empty() || label.front() == ' ' || label.back() == ' ')
        Fail(err::InvalidLabel, "A label must not be empty or begin or end with a blank");
    if (label.size() > kMaxLabelLength)
        Fail(err::InvalidLabel, "A label has at most " + std::to_string(kMaxLabelLength) + " characters");
    for (char c : label)
        if (static_cast<unsigned char>(c) < 0x20)
            Fail(err::InvalidLabel, "A label must not contain control characters");
    sql::Transaction tx(Db().Db());
    // The whole tree walk runs under a single transaction that is committed once at the end.
    LabelTree(Record(), label, comment);
    tx.Commit();
}

// Builds a new handle for each direct child, sharing this session, in the order Children returns
// them.
std::shared_ptr<VSSItems> VSSItem::Items(bool /*includeDeleted*/) const {
    std::vector<std::shared_ptr<VSSItem>> items;
    for (const ItemRecord& child : Db().Children(m_id))
        items.push_back(std::make_shared<VSSItem>(m_session, child.id));
    return std::make_shared<VSSItems>(std::move(items));
}

VSSItems::VSSItems(std::vector<std::shared_ptr<VSSItem>> items) : m_items(std::move(items)) {
    DeclareProperty("Count", [this] { return Count(); });
    DeclareProperty("Item", [this](const com::Args& args) {
        com::CheckArgCount(args, 1);
        return vb::ObjectRef(Item(vb::CLng(com::Arg(args, 0))));
    });
}

std::shared_ptr<VSSItem> VSSItems::Item(long index) const {
    // Positions run from 1, so index 1 maps to m_items[0]. Zero, negative values and anything past
    // Count raise subscript out of range.
    if (index < 1 || index > Count())
        throw vb::Error(vb::err::SubscriptOutOfRange, {}, kErrorSource);
    return m_items[static_cast<std::size_t>(index - 1)];
}

} // namespace sourcesafe
