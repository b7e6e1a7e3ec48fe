#pragma once
// vb6ide::Ide: the development environment as the host program runs it.
//
// It owns the environment's root object (VBE) with its command bars, and the add-ins connected to
// it. Life of a run:
//   1. the command bars are read from <machine>/vb6ide/CommandBars.txt (the built-in bars when the
//      file is missing), so entries that add-ins added in earlier runs are still there;
//   2. projects and groups are opened (Open);
//   3. the add-ins marked "1" in section "Add-Ins32" of "vbaddin.ini" (in the Windows folder) are
//      created by their ProgID and connected with vbext_cm_Startup, then told OnStartupComplete;
//   4. the caller runs its actions;
//   5. Shutdown disconnects every add-in (vbext_dm_HostShutdown) and writes the command bars back.
//
// Everything the user would see goes to the output stream given at construction.
#include "platform/vbide/AddIn.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace vb6ide {

struct AddInEntry {
    std::string progId;
    std::string value; // "1" loads at start-up; anything else lists it only
};

class Ide {
public:
    explicit Ide(std::ostream& out);
    ~Ide(); // runs Shutdown when the caller did not
    Ide(const Ide&) = delete;
    Ide& operator=(const Ide&) = delete;

    const std::shared_ptr<vbide::VBE>& Vbe() const noexcept { return m_vbe; }
    std::ostream& Out() const noexcept { return m_out; }

    // Opens a project or group given as a Windows path. Raises the environment's errors.
    void Open(const std::string& windowsPath);

    // The entries of section "Add-Ins32" of vbaddin.ini, in file order.
    std::vector<AddInEntry> AddInList() const;
    // Connects every add-in marked "1"; answers false when one could not be connected (the user
    // was told, the others are still connected).
    bool ConnectStartupAddIns();
    // Creates the add-in by its ProgID and connects it. Raises 429 when it cannot be created and 5
    // when the object is not an add-in or is connected already.
    void Connect(const std::string& progId, vbide::vbext_ConnectMode mode);
    // Raises 5 when the add-in is not connected.
    void Disconnect(const std::string& progId, vbide::vbext_DisconnectMode mode);
    std::vector<std::string> Connected() const;
    bool IsConnected(const std::string& progId) const;

    // Disconnects the add-ins and writes the command bars; answers false when that failed (the
    // reason was printed). A second call does nothing.
    bool Shutdown();

    static std::filesystem::path CommandBarsFile();

private:
    struct Connection {
        std::string progId;
        vb::ObjectRef object;
        vbide::IDTExtensibility* addIn{nullptr};
    };

    std::ostream& m_out;
    std::shared_ptr<vbide::VBE> m_vbe;
    std::vector<Connection> m_connections;
    bool m_shutDown{false};
};

} // namespace vb6ide
