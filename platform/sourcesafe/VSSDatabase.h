#pragma once
// VSSDatabase: the automation object of a source-control database (ProgID "SourceSafe", "SourceSafe.0").
//
// A new object is closed; Open logs one user into the database that a srcsafe.ini names
// (SrcSafeIni.h has the format and how the default database is found). Items handed out by
// VSSItem work as that user and read the database afresh at every call, so they see what other
// users and processes have done meanwhile.
//
//   auto db = std::make_shared<sourcesafe::VSSDatabase>();
//   db->Open("C:\\VSS\\srcsafe.ini", "Anna", password);     // or db->Open(): default database, current user
//   auto item = db->VSSItem("$/App/Form1.frm");
//   if (item->IsCheckedOut() == 0) item->Checkout("Editing");
//
// Late-bound (com::Dispatch): Open([SrcSafeIni], [Username], [Password]), Close, UserName,
// SrcSafeIni, CurrentProject (get and let), VSSItem(Spec, [Deleted]).
//
// Errors (vb::Error, numbers in Errors.h): err::InvalidIni when the ini file or its database cannot
// be used, err::InvalidUser for an unknown user or a wrong password (the same for both),
// err::NotOpen for a call that needs an open database, err::ItemNotFound for a spec that names
// nothing.
#include "platform/com/Dispatch.h"
#include "platform/sourcesafe/Session.h"

#include <memory>
#include <string>

namespace sourcesafe {

class VSSItem;

class VSSDatabase : public com::Dispatch {
public:
    VSSDatabase();

    // srcSafeIni: a Windows path or a native absolute path; empty: the default database (see
    // SrcSafeIni.h). userName empty: the machine's current user, let in without a password when the
    // ini file allows automatic login, else with `password`. Closes a database opened before, also
    // when the new one is refused.
    void Open(const std::string& srcSafeIni, const std::string& userName, const std::string& password);
    // The default database and the machine's current user.
    void Open() { Open({}, {}, {}); }
    void Close();
    bool IsOpen() const { return m_session != nullptr; }

    // The logged-in user's name as the database spells it; "" while closed.
    std::string UserName() const;
    // The ini file of the open database; "" while closed.
    std::string SrcSafeIni() const;

    // The project that relative specs start from; "$/" after Open.
    std::string CurrentProject() const;
    // Must name an existing project.
    void SetCurrentProject(const std::string& spec);

    // The file or project of an absolute ("$/A/b.frm") or relative spec. No deleted items are kept,
    // so `deleted` changes nothing.
    std::shared_ptr<sourcesafe::VSSItem> VSSItem(const std::string& spec, bool deleted = false);

    // The logged-in session, for the administration command. Throws err::NotOpen.
    const std::shared_ptr<sourcesafe::Session>& Session() const;

private:
    std::string Absolute(const std::string& spec) const;

    std::shared_ptr<sourcesafe::Session> m_session;
};

} // namespace sourcesafe
