/*
 * Holds dropped files or text and answers VB-style format queries, raising VB errors for bad file
 * indexes or formats it cannot supply.
 */
#include "platform/ui/DataObject.h"

#include "platform/vb/Error.h"

namespace ui {

const std::string& DataObjectFiles::Item(int index) const {
    if (index < 1 || index > Count())
        vb::Raise(vb::err::SubscriptOutOfRange, "DataObjectFiles");
    // Index 1 maps to element 0.
    return m_files[static_cast<std::size_t>(index - 1)];
}

DataObject DataObject::WithFiles(std::vector<std::string> files) {
    DataObject data;
    data.m_files = DataObjectFiles(std::move(files));
    return data;
}

DataObject DataObject::WithText(std::string text) {
    DataObject data;
    data.m_text = std::move(text);
    return data;
}

bool DataObject::GetFormat(int format) const {
    return (format == vbCFFiles && m_files.Count() > 0) || (format == vbCFText && m_text.has_value());
}

vb::Variant DataObject::GetData(int format) const {
    if (format == vbCFText && m_text)
        return vb::Variant(*m_text);
    // Files are never returned here, so GetData(vbCFFiles) raises 461 too.
    vb::Raise(461, "DataObject");
}

} // namespace ui
