#pragma once
// colTemplates: the code templates of the template folder, in a keyed collection whose keys
// (the templates' FileName) compare without regard to case.
//
//   Add(template, key)  adds under the key ("" adds without one) and answers the template
//   Item(indexOrKey)    1-based position or key
//   Count, Remove(indexOrKey), NewEnum (a snapshot) and begin()/end() for iteration
//   populate()          adds every template of goEngine's TemplatePath: each "*.hdr" file with its
//                       ".ftr" (ReadTemplateFile, Templates.h), keyed by the base name; a base name
//                       already present is skipped, nothing is emptied first
// A position or key that does not exist (Item, Remove), or a key already present (Add), shows the
// standard error report; Item then answers nullptr.
//
// Outside clients reach Add, Item, Count, Remove and populate late-bound by name (com::Dispatch); Add
// takes a clsTemplate object (anything else is error 13). Enumeration is offered to C++ callers only.
#include "addin/engine/clsTemplate.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Collection.h"

#include <memory>
#include <string>
#include <vector>

class colTemplates : public com::Dispatch {
public:
    colTemplates();

    std::shared_ptr<clsTemplate> Add(std::shared_ptr<clsTemplate> Template, const std::string& sKey = {});
    std::shared_ptr<clsTemplate> Item(const vb::Variant& vntIndexKey) const;
    long Count() const { return mCol.Count(); }
    void Remove(const vb::Variant& vntIndexKey);
    std::vector<std::shared_ptr<clsTemplate>> NewEnum() const;
    void populate();

    auto begin() const { return mCol.begin(); }
    auto end() const { return mCol.end(); }

private:
    vb::KeyedCollection<std::shared_ptr<clsTemplate>> mCol;
};
