/*
 * Keeps the code templates in a keyed collection and exposes its methods by name to late-bound
 * callers. The constructor registers each dispatch name with a lambda that checks the argument
 * count, converts the arguments and calls the matching C++ method. Add, Item and Remove run their
 * collection call as step 10 of ErrorReport::RunSteps, so a failure is reported under the method's
 * name and the result stays empty. populate fills the collection from goEngine's template folder,
 * reading each .hdr/.ftr pair into a new clsTemplate keyed by its base name.
 */
#include "addin/engine/colTemplates.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/Templates.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "shared/ErrorReport.h"

colTemplates::colTemplates() {
    DeclareMethod("Add", [this](com::Args& args) {
        com::CheckArgCount(args, 2);
        auto Template = std::dynamic_pointer_cast<clsTemplate>(com::Arg(args, 0).Object());
        if (!Template)
            vb::Raise(vb::err::TypeMismatch);
        // A missing key argument defaults to an empty string, which Add turns into an add without
        // a key; a key that is not a string raises a type mismatch before anything is added.
        const vb::Variant key = com::OptionalArg(args, 1, vb::Variant(std::string()));
        const std::string* text = key.String();
        if (!text)
            vb::Raise(vb::err::TypeMismatch);
        return vb::Variant(vb::ObjectRef(Add(Template, *text)));
    });
    DeclareMethod("Item", [this](com::Args& args) {
        com::CheckArgCount(args, 1);
        return vb::Variant(vb::ObjectRef(Item(com::Arg(args, 0))));
    });
    DeclareProperty("Count", [this] { return vb::Variant(Count()); });
    DeclareMethod("Remove", [this](com::Args& args) {
        com::CheckArgCount(args, 1);
        Remove(com::Arg(args, 0));
    });
    DeclareMethod("populate", [this] { populate(); });
}

std::shared_ptr<clsTemplate> colTemplates::Add(std::shared_ptr<clsTemplate> Template,
                                               const std::string& sKey) {
    std::shared_ptr<clsTemplate> added;
    ErrorReport::RunSteps(": colTemplates.Add",
                          {{10, [&] {
                                // An empty key becomes an empty Variant, so the template goes in
                                // unkeyed rather than under the key "".
                                mCol.Add(Template, sKey.empty() ? vb::Variant() : vb::Variant(sKey));
                                added = Template;
                            }}});
    // Stays nullptr when the collection raised, for example on a key already present, because the
    // assignment after the add never ran.
    return added;
}

std::shared_ptr<clsTemplate> colTemplates::Item(const vb::Variant& vntIndexKey) const {
    std::shared_ptr<clsTemplate> found;
    ErrorReport::RunSteps(": colTemplates.Item", {{10, [&] { found = mCol.Item(vntIndexKey); }}});
    return found;
}

void colTemplates::Remove(const vb::Variant& vntIndexKey) {
    ErrorReport::RunSteps(": colTemplates.Remove", {{10, [&] { mCol.Remove(vntIndexKey); }}});
}

std::vector<std::shared_ptr<clsTemplate>> colTemplates::NewEnum() const {
    // Copies the shared pointers into a new vector, so a caller iterating it is not disturbed by
    // later Adds or Removes.
    return {mCol.begin(), mCol.end()};
}

void colTemplates::populate() {
    std::string folder;
    std::vector<std::string> names;
    // RunSteps answers false when a step raised; step 20 reads the template path and lists the
    // "*.hdr" files only after step 10 has confirmed that goEngine is set.
    const bool listed = ErrorReport::RunSteps(": colTemplates.populate",
                                              {
                                                  {10,
                                                   [&] {
                                                       if (!goEngine)
                                                           vb::Raise(vb::err::ObjectVariableNotSet);
                                                   }},
                                                  {20,
                                                   [&] {
                                                       folder = goEngine->TemplatePath();
                                                       names = TamsikCommon::Files(folder, "*.hdr");
                                                   }},
                                              });
    if (!listed)
        return;
    // From the first addition on, failures are ignored: a base name already in the collection (in
    // any case) is skipped and the rest goes on.
    for (const std::string& name : names) {
        auto Template = std::make_shared<clsTemplate>();
        // Drops the four characters of ".hdr", so "Std.hdr" gives "Std", which serves as the key
        // and as the stem of both files; the folder is joined to it without an added separator.
        Template->SetFileName(name.substr(0, name.size() - 4));
        ReadTemplateFile(folder + Template->FileName(), ".hdr", *Template);
        ReadTemplateFile(folder + Template->FileName(), ".ftr", *Template);
        vb::ResumeNext([&] { mCol.Add(Template, vb::Variant(Template->FileName())); });
    }
}
