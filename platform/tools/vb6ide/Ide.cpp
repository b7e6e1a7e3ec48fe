/*
 * Hosts the environment for one run: the constructor creates the VBE root, loads the command bars
 * from the machine folder and prints each problem the load reports as a warning. Open adds
 * projects, while AddInList and ConnectStartupAddIns turn the add-in list in vbaddin.ini into
 * connections made through Connect. The connections list m_connections is the state the methods
 * share: Connect appends before OnConnection, Disconnect removes before OnDisconnection and then
 * frees unused libraries, and Shutdown empties it newest first before saving the command bars
 * once. The destructor also reaches Shutdown. Names shown on the output stream pass through the
 * terminal-text helpers first.
 */
#include "platform/tools/vb6ide/Ide.h"

#include "platform/com/CreateObject.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace vb6ide {

namespace {

constexpr const char* kAddInFile = "vbaddin.ini";
constexpr const char* kAddInSection = "Add-Ins32";

// The key names of one section. The profile functions do not list keys, so the file is scanned
// here for the names only; the values are still read through GetPrivateProfileString. A file that
// cannot be read, is not a regular file (never waited on) or is over the profile bound has none.
std::vector<std::string> SectionKeys(const std::filesystem::path& file, std::string_view section) {
    // Keys are kept in order of first appearance; a key repeated with other letter case keeps its
    // first spelling.
    std::vector<std::string> keys;
    std::string bytes;
    try {
        // The read is bounded by the same size limit the profile reader keeps, so both see the
        // same file or neither does.
        bytes = win::ReadFileBytes(file, win::kMaxProfileFileSize);
    } catch (const vb::Error&) {
        // A missing or unreadable list lists nothing, as the profile reader reads it; a list whose
        // save did not finish or that another program keeps locked may hold entries, so its read
        // fails, naming the file.
        if (!win::FailedReadFindsNoFile(file, win::kMaxProfileFileSize))
            throw;
        // Only the no-file outcome gives an empty list; every other read failure was rethrown
        // above.
        return keys;
    }
    std::istringstream in(std::move(bytes));
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        const std::string text(vb::TrimSpace(line));
        // Blank lines and ';' comment lines are skipped wherever they stand, even inside the
        // section.
        if (text.empty() || text[0] == ';')
            continue;
        // A line starting with '[' always ends the current section. Without ']' no section
        // matches, so keys below it are ignored until the next header. Names are trimmed and
        // compared without case: "[ add-ins32 ]" matches. A section named twice is entered twice,
        // and keys from both are collected.
        if (text.front() == '[') {
            const auto close = text.find(']');
            inSection = close != std::string::npos &&
                        vb::EqualsNoCase(vb::TrimSpace(text.substr(1, close - 1)), section);
            continue;
        }
        // The key is the text before the first '=': "a=b=c" gives key "a". Lines without '=' are
        // not entries.
        const auto eq = text.find('=');
        if (!inSection || eq == std::string::npos)
            continue;
        std::string key(vb::TrimSpace(text.substr(0, eq)));
        const bool seen =
            std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return vb::EqualsNoCase(k, key); });
        // A line such as "=1" yields an empty key, which is dropped.
        if (!key.empty() && !seen)
            keys.push_back(std::move(key));
    }
    return keys;
}

// Text for the connect message; any value outside the four handled cases prints "?".
const char* ModeName(vbide::vbext_ConnectMode mode) {
    switch (mode) {
    case vbide::vbext_cm_AfterStartup:
        return "after start-up";
    case vbide::vbext_cm_Startup:
        return "start-up";
    case vbide::vbext_cm_External:
        return "external";
    case vbide::vbext_cm_CommandLine:
        return "command line";
    }
    return "?";
}

} // namespace

// m_vbe is created in the initializer before the bars are loaded; the bars are handed to it only
// after every load problem has been printed.
Ide::Ide(std::ostream& out) : m_out(out), m_vbe(vbide::VBE::Create()) {
    auto bars = vbide::CommandBars::Create();
    for (const auto& problem : bars->Load(CommandBarsFile()))
        m_out << "warning: " << win::LinesForTerminal(problem) << '\n';
    m_vbe->SetCommandBars(std::move(bars));
}

Ide::~Ide() {
    try {
        // Reached only when the caller did not shut down; otherwise the m_shutDown flag makes this
        // return at once.
        Shutdown();
    } catch (...) {
        // A destructor must not throw; Shutdown reports its own failures.
    }
}

std::filesystem::path Ide::CommandBarsFile() {
    return win::MachineFolder() / "vb6ide" / "CommandBars.txt";
}

void Ide::Open(const std::string& windowsPath) {
    // A group file can yield several projects; each is reported with its component count.
    const auto projects = m_vbe->VBProjects()->AddFromFile(windowsPath);
    for (const auto& project : projects) {
        m_out << "Loaded project " << win::TextForTerminal(project->Name()) << " ("
              << project->VBComponents()->Count() << " components) from "
              << win::TextForTerminal(project->FileName()) << '\n';
    }
}

std::vector<AddInEntry> Ide::AddInList() const {
    std::vector<AddInEntry> entries;
    // The keys are scanned from the file under C:\Windows, converted to a native path, while the
    // values below are read by bare file name through the profile function.
    const auto file = win::ToNative(std::string("C:\\Windows\\") + kAddInFile);
    for (const auto& key : SectionKeys(file, kAddInSection)) {
        // The default is "", so a key without a value is listed with an empty value, which
        // ConnectStartupAddIns skips.
        entries.push_back({key, win::GetPrivateProfileString(kAddInSection, key, "", 255, kAddInFile)});
    }
    return entries;
}

bool Ide::ConnectStartupAddIns() {
    bool allConnected = true;
    std::vector<std::string> started;
    for (const auto& entry : AddInList()) {
        // Only an exact "1" loads; "0", "" or "yes" list the add-in without connecting it.
        if (entry.value != "1")
            continue;
        try {
            // Only vb::Error is caught here, and one failing add-in does not stop the others. Any
            // other exception leaves this method.
            Connect(entry.progId, vbide::vbext_cm_Startup);
            // Recorded only when OnConnection returned. An add-in whose OnConnection raised is
            // still in m_connections, because Connect lists it first, but it gets no
            // OnStartupComplete.
            started.push_back(entry.progId);
        } catch (const vb::Error& e) {
            allConnected = false;
            std::string reason = e.Description();
            // The create failure's detail is appended only for error 429 and only when one was
            // recorded.
            if (e.Number() == vb::err::CannotCreateObject && !com::LastCreateError().empty())
                reason += " (" + com::LastCreateError() + ")";
            ui::MsgBox("'" + entry.progId + "' could not be loaded.\r\n" + reason, ui::vbCritical,
                       "Add-In Manager");
        }
    }
    // OnStartupComplete goes out after every start-up add-in is connected, in connection order. An
    // id no longer in m_connections is skipped.
    for (const auto& progId : started) {
        const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                     [&](const auto& c) { return c.progId == progId; });
        if (it == m_connections.end())
            continue;
        std::vector<vb::Variant> custom;
        it->addIn->OnStartupComplete(custom);
    }
    return allConnected;
}

bool Ide::IsConnected(const std::string& progId) const {
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [&](const auto& c) { return vb::EqualsNoCase(c.progId, progId); });
}

// The steps run in order: reject a duplicate, create, check the interface, list, then
// OnConnection. A create or interface failure lists nothing. Because the duplicate check ignores
// case, "tamsiktest.connect" raises 5 once "TamsikTest.Connect" is connected.
void Ide::Connect(const std::string& progId, vbide::vbext_ConnectMode mode) {
    if (IsConnected(progId))
        vb::Raise(vb::err::InvalidProcedureCall, "vb6ide", "The add-in " + progId + " is already connected");
    auto object = com::CreateObject(progId);
    // addIn points into object. It stays valid only as long as the Connection's object reference
    // holds the object.
    auto* addIn = dynamic_cast<vbide::IDTExtensibility*>(object.get());
    if (!addIn)
        vb::Raise(vb::err::InvalidProcedureCall, "vb6ide", progId + " is not an add-in");
    // Listed before connecting, so that an add-in failing half-way is still disconnected at exit.
    m_connections.push_back({progId, object, addIn});
    std::vector<vb::Variant> custom;
    addIn->OnConnection(m_vbe, mode, nullptr, custom);
    m_out << "Connected add-in " << win::TextForTerminal(progId) << " (" << ModeName(mode) << ")\n";
}

// The entry is copied and erased before OnDisconnection. If that call raises, the add-in is
// already gone from the list, and a nested Disconnect of the same id raises 5 instead of
// disconnecting twice. The copy keeps the object alive through the call.
void Ide::Disconnect(const std::string& progId, vbide::vbext_DisconnectMode mode) {
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const auto& c) { return vb::EqualsNoCase(c.progId, progId); });
    if (it == m_connections.end())
        vb::Raise(vb::err::InvalidProcedureCall, "vb6ide", "The add-in " + progId + " is not connected");
    {
        const Connection connection = *it;
        m_connections.erase(it);
        std::vector<vb::Variant> custom;
        connection.addIn->OnDisconnection(mode, custom);
        m_out << "Disconnected add-in " << win::TextForTerminal(connection.progId) << '\n';
    } // the environment's last reference to the add-in goes here
    // The libraries are freed after the scope has dropped the last reference, so the add-in's own
    // library can be among those unloaded.
    for (const auto& library : com::FreeUnusedLibraries())
        m_out << "Unloaded " << win::TextForTerminal(library.filename().string()) << '\n';
}

std::vector<std::string> Ide::Connected() const {
    std::vector<std::string> names;
    for (const auto& c : m_connections)
        names.push_back(c.progId);
    return names;
}

bool Ide::Shutdown() {
    // The flag is set before any work. A later call, or the destructor, then answers true at once,
    // even when the first call failed.
    if (m_shutDown)
        return true;
    m_shutDown = true;
    bool ok = true;
    // Last connected, first disconnected.
    while (!m_connections.empty()) {
        // Copied because Disconnect erases the entry the reference points to.
        const std::string progId = m_connections.back().progId;
        try {
            Disconnect(progId, vbide::vbext_dm_HostShutdown);
        } catch (const std::exception& e) {
            m_out << "error: disconnecting " << win::TextForTerminal(progId) << ": "
                  << win::LinesForTerminal(e.what()) << '\n';
            // The entry is popped only when the failure came before Disconnect erased it. Example:
            // with A then B connected, if B's OnDisconnection raises, B is already erased and the
            // back is A. Nothing is popped, and the loop goes on to disconnect A.
            if (!m_connections.empty() && m_connections.back().progId == progId)
                m_connections.pop_back();
            ok = false;
        }
    }
    try {
        // The bars are saved even after failed disconnects, so entries added during the run are
        // kept.
        m_vbe->CommandBars()->Save(CommandBarsFile());
    } catch (const std::exception& e) {
        m_out << "error: " << win::LinesForTerminal(e.what()) << '\n';
        ok = false;
    }
    return ok;
}

} // namespace vb6ide
