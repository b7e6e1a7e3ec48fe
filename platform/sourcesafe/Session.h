#pragma once
// Session: one user logged into one database, shared by a VSSDatabase and the items it hands out.
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"

#include <memory>
#include <string>

namespace sourcesafe {

struct Session {
    SrcSafeIni ini;
    std::unique_ptr<Store> store;
    UserRecord user;
    std::string currentProject{"$/"};
};

} // namespace sourcesafe
