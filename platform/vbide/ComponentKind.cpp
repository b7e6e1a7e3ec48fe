/*
 * Holds the one table of component kinds and three linear searches over it: by type, by
 * project-file key without regard to case, and by exact extension. The key and extension searches
 * return the first matching row, so the table's row order decides which kind wins where two rows
 * share a key or an extension.
 */
#include "platform/vbide/ComponentKind.h"

#include "platform/vb/Text.h"

#include <array>

namespace vbide {

namespace {

constexpr std::string_view kMSFormClass = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

// clang-format off
constexpr std::array<ComponentKind, 11> kKinds{{
    // type                      ext    designer key             name            progId               companion fileType               creatable
    {vbext_ct_StdModule,         "bas", false, "Module",       "Module",       "",                  "",       vbext_ft_Module,       true},
    {vbext_ct_ClassModule,       "cls", false, "Class",        "Class",        "",                  "",       vbext_ft_Class,        true},
    {vbext_ct_VBForm,            "frm", true,  "Form",         "Form",         "VB.Form",           ".frx",   vbext_ft_Form,         true},
    {vbext_ct_VBMDIForm,         "frm", true,  "Form",         "MDIForm",      "VB.MDIForm",        ".frx",   vbext_ft_Form,         true},
    {vbext_ct_UserControl,       "ctl", true,  "UserControl",  "UserControl",  "VB.UserControl",    ".ctx",   vbext_ft_UserControl,  true},
    {vbext_ct_PropPage,          "pag", true,  "PropertyPage", "PropertyPage", "VB.PropertyPage",   ".pgx",   vbext_ft_PropertyPage, true},
    {vbext_ct_DocObject,         "dob", true,  "UserDocument", "UserDocument", "VB.UserDocument",   ".dox",   vbext_ft_DocObject,    true},
    {vbext_ct_ActiveXDesigner,   "dsr", true,  "Designer",     "Designer",     "",                  ".dca",   vbext_ft_Designers,    false},
    {vbext_ct_MSForm,            "dsr", true,  "Designer",     "Designer",     kMSFormClass,        ".dca",   vbext_ft_Designers,    false},
    {vbext_ct_RelatedDocument,   "",    false, "RelatedDoc",   "RelatedDoc",   "",                  "",       vbext_ft_Binary,       false},
    {vbext_ct_ResFile,           "res", false, "ResFile32",    "ResFile",      "",                  "",       vbext_ft_Res,          false},
}};
// clang-format on

} // namespace

// Every enumerator has a row. Any other number falls back to the related-document row, which is in
// the table, so the recursive call ends after one level.
const ComponentKind& ComponentKind::Of(vbext_ComponentType type) {
    for (const auto& kind : kKinds)
        if (kind.type == type)
            return kind;
    return Of(vbext_ct_RelatedDocument); // not a known number: kept as bytes, as a related document
}

const ComponentKind* ComponentKind::OfSectionKey(std::string_view key) {
    for (const auto& kind : kKinds)
        if (vb::EqualsNoCase(kind.sectionKey, key))
            return &kind;
    return nullptr;
}

// An empty extension returns nullptr at once, since the related-document row has an empty
// extension and would otherwise match. The comparison is exact, so callers pass lower case without
// the dot.
const ComponentKind* ComponentKind::OfExtension(std::string_view extension) {
    if (extension.empty())
        return nullptr;
    for (const auto& kind : kKinds)
        if (kind.extension == extension)
            return &kind;
    return nullptr;
}

} // namespace vbide
