#pragma once
// vbide::IDTExtensibility: the interface the development environment calls on an add-in.
//
// The environment creates the add-in's connection class by its registered ProgID, asks it for this
// interface and drives it: OnConnection when the add-in is loaded, OnStartupComplete once the
// environment has finished starting (only for add-ins connected at start-up), OnAddInsUpdate when the
// add-in list changes, OnDisconnection when it is unloaded or the environment closes.
//
// Example (an add-in's connection class):
//
//     class Connect : public com::Dispatch, public vbide::IDTExtensibility {
//         void OnConnection(std::shared_ptr<vbide::VBE> vbe, vbide::vbext_ConnectMode mode,
//                           vb::ObjectRef, std::vector<vb::Variant>&) override { ... }
//         ...
//     };
#include "platform/vb/Variant.h"

#include <memory>
#include <vector>

namespace vbide {

class VBE;

// How the add-in came to be connected.
enum vbext_ConnectMode : int {
    vbext_cm_AfterStartup = 0, // loaded by the user after the environment started
    vbext_cm_Startup = 1,      // loaded while the environment starts
    vbext_cm_External = 2,     // loaded by another client
    vbext_cm_CommandLine = 3,  // the environment runs from its command line
};

// Why the add-in is being disconnected.
enum vbext_DisconnectMode : int {
    vbext_dm_HostShutdown = 0, // the environment closes
    vbext_dm_UserClosed = 1,   // the user unloaded the add-in
};

class IDTExtensibility {
public:
    virtual ~IDTExtensibility() = default;

    // application: the environment's root object; addInInst: the environment's object for this
    // add-in (may be nothing); custom: extra values, usually empty.
    virtual void OnConnection(std::shared_ptr<VBE> application, vbext_ConnectMode connectMode,
                              vb::ObjectRef addInInst, std::vector<vb::Variant>& custom) = 0;
    virtual void OnDisconnection(vbext_DisconnectMode removeMode, std::vector<vb::Variant>& custom) = 0;
    virtual void OnStartupComplete(std::vector<vb::Variant>& custom) = 0;
    virtual void OnAddInsUpdate(std::vector<vb::Variant>& custom) = 0;
};

} // namespace vbide
