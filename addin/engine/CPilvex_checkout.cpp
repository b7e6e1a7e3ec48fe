// CPilvex::CheckOutFile: checks a component's file out of the source-control database before the
// add-in changes it. The database is an outside component, created by its class name and called
// late-bound; only the calls, results and error numbers used here are relied on.
#include "addin/engine/CPilvex.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/TamsikCommon.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr const char* kProgId = "SourceSafe.0";

// Error numbers of the database, as Err.Number shows them.
constexpr long Hresult(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
constexpr long kInvalidUser = Hresult(0x8004D6C2);
constexpr long kInvalidIni = Hresult(0x8004D83E);
constexpr long kWritableCopy = Hresult(0x80040000);

// Item states of IsCheckedOut.
constexpr long kCheckedOutByOther = 1;
constexpr long kCheckedOutByMe = 2;

// CheckOut's flag asking the database to replace a writable local copy.
constexpr long kReplaceWritable = 128;

// Releases goSourceSafe however the call ends.
struct SourceSafeRelease {
    ~SourceSafeRelease() { goSourceSafe.reset(); }
};

std::string LoginMessage(long number) {
    if (number == kInvalidUser)
        return "Error logging into SourceSafe: Invalid user name";
    if (number == kInvalidIni)
        return "Error logging into SourceSafe: Invalid SRCSAFE.INI file.";
    return "Error logging into SourceSafe";
}

// The database item at an item path; Nothing when the database knows none or refuses the path.
vb::ObjectRef FindItem(const std::string& spec) {
    try {
        return com::CallByName(goSourceSafe, "VSSItem", com::vbGet, {vb::Variant(spec)}).Object();
    } catch (const vb::Error&) {
        return nullptr;
    }
}

// The item spec of a file by its path without the drive: "C:\Work\App\Form1.frm" is "$/Work/App/Form1.frm".
std::string DrivelessSpec(const std::string& file) {
    std::string rest = file.size() > 2 ? file.substr(2) : std::string();
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return rest.starts_with('/') ? "$" + rest : "$/" + rest;
}

// IsCheckedOut, or nothing when the item cannot tell.
std::optional<long> CheckedOutState(const vb::ObjectRef& item) {
    try {
        return vb::CLng(com::CallByName(item, "IsCheckedOut", com::vbGet));
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

std::string ItemName(const vb::ObjectRef& item) {
    try {
        return vb::CStr(com::CallByName(item, "Name", com::vbGet));
    } catch (const vb::Error&) {
        return {};
    }
}

// CheckOut(comment[, local omitted, flags]); the error number it failed with, 0 on success.
long CheckOut(const vb::ObjectRef& item, const std::string& comment, std::optional<long> flags) {
    com::Args args{vb::Variant(comment)};
    if (flags) {
        args.emplace_back(); // the local path, omitted
        args.emplace_back(static_cast<std::int32_t>(*flags));
    }
    try {
        com::CallByName(item, "CheckOut", com::vbMethod, std::move(args));
        return 0;
    } catch (const vb::Error& e) {
        return e.Number();
    }
}

} // namespace

bool CPilvex::CheckOutFile(const std::string& File, const std::string& Project, std::string& Message) {
    SourceSafeRelease release;
    try {
        goSourceSafe = com::CreateObject(kProgId);
    } catch (const vb::Error&) {
        return false; // no source-control installation
    }

    try {
        com::CallByName(goSourceSafe, "Open", com::vbMethod);
    } catch (const vb::Error& e) {
        Message = LoginMessage(e.Number());
        return false;
    }

    // From here on the database's errors are passed over; what they leave undone shows in the item.
    vb::ResumeNext(
        [&] { com::CallByName(goSourceSafe, "CurrentProject", com::vbLet, {vb::Variant(Project)}); });

    vb::ObjectRef item = FindItem(Project + "/" + TamsikCommon::GetFile(File));
    if (!item)
        item = FindItem(DrivelessSpec(File));
    if (!item) {
        Message = "Could not check-out file " + File;
        return false;
    }

    const std::optional<long> state = CheckedOutState(item);
    if (state == kCheckedOutByMe)
        return true;
    if (state == kCheckedOutByOther) {
        Message = "Could not check-out file " + File + ", checked out by another user.";
        return false;
    }

    long failure = CheckOut(item, VSSComment(), std::nullopt);
    if (failure == kWritableCopy) {
        const std::string name = ItemName(item);
        const int answer = ui::MsgBox(name + " is writable. Replace?", ui::vbYesNoCancel + ui::vbQuestion,
                                      vb::App().Title());
        if (answer != ui::vbYes) {
            Message = "Could not check-out file " + name + ", already writable!";
            return false;
        }
        failure = CheckOut(item, VSSComment(), kReplaceWritable);
    }
    if (failure != 0) {
        Message = "Could not check-out file " + File + ".";
        return false;
    }
    return true;
}
