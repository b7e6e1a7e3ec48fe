#pragma once
// What the tool windows reach of the environment, raising error 91 where a VB reference would be
// Nothing.
#include "addin/engine/AddInGlobals.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"

#include <memory>

namespace tools {

// The environment's active project.
inline std::shared_ptr<vbide::VBProject> ActiveProject() {
    auto project = goVBE ? goVBE->ActiveVBProject() : nullptr;
    if (!project)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return project;
}

// The component's code module (resource files and related documents have none).
inline vbide::CodeModule& CodeOf(vbide::VBComponent& component) {
    auto* code = component.CodeModule();
    if (!code)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *code;
}

} // namespace tools
