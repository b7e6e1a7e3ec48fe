/*
 * Implements the source-control automation object. Open turns the ini path into a native path,
 * reads the ini, opens the Store it names and checks the user. It builds a Session that replaces
 * m_session only when every step has succeeded. Every later call reaches the database through
 * Session(), which throws NotOpen while closed. Specs passed to these calls are made absolute
 * against the session's current project before Store::Find sees them. Late-bound callers reach the
 * same methods through the names registered in the constructor.
 */
#include "platform/sourcesafe/VSSDatabase.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/VSSItem.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/win/Messages.h"

namespace fs = std::filesystem;

namespace sourcesafe {
namespace {

// An empty path is refused. A path starting with '/' is used natively as it stands. Anything else
// is converted from Windows form, and a conversion error is re-raised as InvalidIni carrying its
// description.
fs::path IniFile(const std::string& path) {
    if (path.empty())
        Fail(err::InvalidIni, "Invalid SRCSAFE.INI file: no path given");
    if (path.front() == '/')
        return fs::path(path);
    try {
        return NativePath(path);
    } catch (const vb::Error& e) {
        Fail(err::InvalidIni, "Invalid SRCSAFE.INI file " + path + ": " + e.Description());
    }
}

// Any vb::Error from opening the data file is reported as InvalidIni naming the ini file. That
// covers a missing file, a file that is no database, and a wrong schema, so callers see one error
// for every unusable database.
std::unique_ptr<Store> OpenStore(const SrcSafeIni& ini) {
    try {
        return std::make_unique<Store>(ini.dataFile);
    } catch (const vb::Error& e) {
        Fail(err::InvalidIni, "Invalid SRCSAFE.INI file " + ini.iniFile.string() + ": " + e.Description());
    }
}

// An unknown user and a wrong password both end here with the same message, so the caller cannot
// tell them apart.
[[noreturn]] void Refuse() {
    Fail(err::InvalidUser, "Invalid user name or password");
}

} // namespace

VSSDatabase::VSSDatabase() {
    DeclareMethod("Open", [this](com::Args& args) {
        com::CheckArgCount(args, 3);
        // Converted left to right, as VB does: the first bad argument decides the error.
        const auto srcSafeIni = vb::CStr(com::OptionalArg(args, 0, ""));
        const auto userName = vb::CStr(com::OptionalArg(args, 1, ""));
        const auto password = vb::CStr(com::OptionalArg(args, 2, ""));
        Open(srcSafeIni, userName, password);
    });
    DeclareMethod("Close", [this] { Close(); });
    DeclareProperty("UserName", [this] { return UserName(); });
    DeclareProperty("SrcSafeIni", [this] { return SrcSafeIni(); });
    // CurrentProject gets both a getter and a setter, so late-bound code can assign it. Assignment
    // goes through SetCurrentProject, which checks the target.
    DeclareProperty(
        "CurrentProject", [this] { return CurrentProject(); },
        [this](const vb::Variant& value) { SetCurrentProject(vb::CStr(value)); });
    // VSSItem is exposed as a property that takes arguments. Deleted defaults to false and is
    // still converted, so a bad value raises a conversion error even though it is not used.
    DeclareProperty("VSSItem", [this](const com::Args& args) {
        com::CheckArgCount(args, 2);
        const auto spec = vb::CStr(com::Arg(args, 0));
        const bool deleted = vb::CBool(com::OptionalArg(args, 1, false));
        return vb::ObjectRef(VSSItem(spec, deleted));
    });
}

void VSSDatabase::Open(const std::string& srcSafeIni, const std::string& userName,
                       const std::string& password) {
    // Closing first means a refused login leaves the object closed rather than still on the
    // earlier session.
    Close();
    // The new session is built in a local and moved into m_session only at the end. A throw from
    // reading the ini, opening the store or checking the user therefore leaves m_session empty.
    auto session = std::make_shared<sourcesafe::Session>();
    session->ini = SrcSafeIni::Read(srcSafeIni.empty() ? DefaultIniPath() : IniFile(srcSafeIni));
    session->store = OpenStore(session->ini);
    std::optional<UserRecord> user;
    // With no user name and automatic login set in the ini, the machine user only has to exist.
    // With no user name and no automatic login, the machine user must still pass Authenticate with
    // the given password.
    if (userName.empty() && session->ini.automaticLogin)
        user = session->store->FindUser(MachineUserName());
    else
        user = session->store->Authenticate(userName.empty() ? MachineUserName() : userName, password);
    if (!user)
        Refuse();
    session->user = *user;
    m_session = std::move(session);
}

void VSSDatabase::Close() {
    m_session.reset();
}

std::string VSSDatabase::UserName() const {
    return m_session ? m_session->user.name : std::string();
}

std::string VSSDatabase::SrcSafeIni() const {
    return m_session ? m_session->ini.iniFile.string() : std::string();
}

const std::shared_ptr<Session>& VSSDatabase::Session() const {
    if (!m_session)
        Fail(err::NotOpen, "No source-control database is open");
    return m_session;
}

std::string VSSDatabase::CurrentProject() const {
    return Session()->currentProject;
}

std::string VSSDatabase::Absolute(const std::string& spec) const {
    if (spec.empty())
        Fail(err::InvalidSpec, "No source-control path given");
    // Any spec beginning with '$' is passed on unchanged as absolute, and Store::Find decides
    // whether it is valid. For example, "$App" gets InvalidSpec there.
    if (spec.front() == '$')
        return spec;
    const std::string& base = Session()->currentProject;
    // The current project must be non-empty for back() to be valid. Root "$/" plus "Form1.frm"
    // gives "$/Form1.frm", and "$/App" plus "Lib/Util.bas" gives "$/App/Lib/Util.bas".
    return base.back() == '/' ? base + spec : base + "/" + spec;
}

void VSSDatabase::SetCurrentProject(const std::string& spec) {
    auto& session = *Session();
    const auto item = session.store->Find(Absolute(spec));
    // A spec naming a file is reported as ItemNotFound, not as a wrong type, and the current
    // project is left as it was.
    if (!item || item->type != ItemType::Project)
        Fail(err::ItemNotFound, "No project \"" + win::CutForMessage(spec) + "\" in the database");
    // The spec is rebuilt from the item's id, so the database's spelling is kept: "$/app" becomes
    // "$/App".
    session.currentProject = session.store->SpecOf(item->id);
}

std::shared_ptr<VSSItem> VSSDatabase::VSSItem(const std::string& spec, bool /*deleted*/) {
    const auto& session = Session();
    const auto item = session->store->Find(Absolute(spec));
    if (!item)
        Fail(err::ItemNotFound, "No file or project \"" + win::CutForMessage(spec) + "\" in the database");
    // The item keeps the shared session and only the item's id, so it reads the store again on
    // later calls.
    return std::make_shared<sourcesafe::VSSItem>(session, item->id);
}

} // namespace sourcesafe
