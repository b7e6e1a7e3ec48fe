#pragma once
// vbide::ComponentKind: what the environment knows of each kind of component, in one table: its type
// number, the extension of its file, whether its file begins with a designer block, the key that
// lists it in the project file, and the names it goes by.
//
// Two kinds share a key and an extension with another: an MDI form is a "Form" in a ".frm" file (its
// designer block says "VB.MDIForm"), an MS form a "Designer" in a ".dsr" file. Looking up by key or
// extension answers the first row, the plain form and the ActiveX designer; the file's content
// decides the rest.
#include "platform/vbide/Events.h"

#include <string_view>

namespace vbide {

enum vbext_ComponentType : int {
    vbext_ct_StdModule = 1,
    vbext_ct_ClassModule = 2,
    vbext_ct_MSForm = 3,
    vbext_ct_ResFile = 4,
    vbext_ct_VBForm = 5,
    vbext_ct_VBMDIForm = 6,
    vbext_ct_PropPage = 7,
    vbext_ct_UserControl = 8,
    vbext_ct_DocObject = 9,
    vbext_ct_RelatedDocument = 10,
    vbext_ct_ActiveXDesigner = 11,
};

struct ComponentKind {
    vbext_ComponentType type;
    std::string_view extension;  // of its file, without the dot; "" for any file (a related document)
    bool designer;               // the file begins with a designer block ("Begin VB.Form ... End")
    std::string_view sectionKey; // the project file's key ("Module=modMain; modMain.bas")
    std::string_view name;       // what a designer window calls it, and the base of a new one's name
    std::string_view progId;     // the designer block's class, where it is known ("VB.Form")
    std::string_view companion;  // the designer's binary file beside it (".frx"); "" for none
    vbext_FileType fileType;     // as the file events report it
    bool creatable;              // VBComponents.Add makes an empty one

    // The row of a type (every type has one).
    static const ComponentKind& Of(vbext_ComponentType type);
    // The first row with that project-file key (without regard to case), or with that extension
    // (lower case, without the dot); nullptr when there is none.
    static const ComponentKind* OfSectionKey(std::string_view key);
    static const ComponentKind* OfExtension(std::string_view extension);
};

} // namespace vbide
