#pragma once
// ui::DataObject: the data of an OLE drop (VB's DataObject), as the shell hands dropped files over.
//
// Files lists the dropped files (Windows paths) from 1; Files(i) outside is error 9 ("Subscript out of
// range"). GetFormat(vbCFFiles) is True when it holds files, GetFormat(vbCFText) when it holds text;
// GetData(vbCFText) answers the text and GetData of a format it does not hold raises 461 ("Method or
// data member not found"), the nearest of VB's numbers for data missing in this format (VB's own for
// this case belongs to the OLE layer and has no fixed text).
#include <optional>
#include <string>
#include <vector>

#include "platform/vb/Variant.h"

namespace ui {

inline constexpr int vbCFText = 1;
inline constexpr int vbCFBitmap = 2;
inline constexpr int vbCFFiles = 15;

// OLEDropMode
inline constexpr int vbOLEDropNone = 0;
inline constexpr int vbOLEDropManual = 1;
// Effects
inline constexpr long vbDropEffectNone = 0;
inline constexpr long vbDropEffectCopy = 1;
inline constexpr long vbDropEffectMove = 2;

class DataObjectFiles {
public:
    explicit DataObjectFiles(std::vector<std::string> files) : m_files(std::move(files)) {}
    int Count() const noexcept { return static_cast<int>(m_files.size()); }
    const std::string& Item(int index) const;
    const std::string& operator()(int index) const { return Item(index); }

private:
    std::vector<std::string> m_files;
};

class DataObject {
public:
    static DataObject WithFiles(std::vector<std::string> files);
    static DataObject WithText(std::string text);

    const DataObjectFiles& Files() const noexcept { return m_files; }
    bool GetFormat(int format) const;
    vb::Variant GetData(int format) const;

private:
    DataObjectFiles m_files{{}};
    std::optional<std::string> m_text;
};

} // namespace ui
