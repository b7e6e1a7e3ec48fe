#include "platform/ui/ImageList.h"

#include <algorithm>
#include <cctype>

#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace ui {

namespace {
[[noreturn]] void OutOfBounds() {
    vb::Raise(35600, "ImageList", "Index out of bounds");
}
[[noreturn]] void NotFound() {
    vb::Raise(35601, "ImageList", "Element not found");
}
[[noreturn]] void NotUnique() {
    vb::Raise(35602, "ImageList", "Key is not unique in collection");
}

std::optional<std::string> PictureFormat(const std::string& bytes) {
    auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("BM"))
        return "bmp";
    if (starts("GIF87a") || starts("GIF89a"))
        return "gif";
    if (starts("\xFF\xD8\xFF"))
        return "jpg";
    if (starts(std::string_view("\0\0\1\0", 4)))
        return "ico";
    if (starts(std::string_view("\0\0\2\0", 4)))
        return "cur";
    return std::nullopt;
}

std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    return std::stoi(text);
}
} // namespace

Picture LoadPicture(const std::string& path) {
    if (path.empty())
        return {};
    if (!win::FileExists(path) || win::FolderExists(path))
        vb::Raise(vb::err::FileNotFound, "LoadPicture");
    std::string bytes = win::ReadFileBytes(win::ToNative(path));
    const auto format = PictureFormat(bytes);
    if (!format)
        vb::Raise(481, "LoadPicture");
    return Picture{std::move(bytes), *format};
}

// ---- ListImages ----

ListImage& ListImages::Add(std::optional<int> index, std::string key, Picture picture) {
    if (!key.empty() &&
        std::any_of(m_images.begin(), m_images.end(), [&](const auto& image) { return image->m_key == key; }))
        NotUnique();
    std::size_t at = m_images.size();
    if (index) {
        if (*index < 1 || *index > Count() + 1)
            OutOfBounds();
        at = static_cast<std::size_t>(*index - 1);
    }
    auto& image = *m_images.insert(m_images.begin() + static_cast<long>(at),
                                   std::make_unique<ListImage>(std::move(key), std::move(picture)));
    Renumber();
    return *image;
}

ListImage& ListImages::Item(int index) {
    if (index < 1 || index > Count())
        OutOfBounds();
    return *m_images[static_cast<std::size_t>(index - 1)];
}

ListImage& ListImages::Item(const std::string& key) {
    for (auto& image : m_images)
        if (!key.empty() && image->m_key == key)
            return *image;
    NotFound();
}

const ListImage* ListImages::Find(const std::string& keyOrIndex) const {
    if (keyOrIndex.empty())
        return nullptr;
    for (const auto& image : m_images)
        if (image->m_key == keyOrIndex)
            return image.get();
    if (const auto index = WholeNumber(keyOrIndex); index && *index >= 1 && *index <= Count())
        return m_images[static_cast<std::size_t>(*index - 1)].get();
    return nullptr;
}

void ListImages::Remove(int index) {
    Item(index);
    m_images.erase(m_images.begin() + (index - 1));
    Renumber();
}

void ListImages::Remove(const std::string& key) {
    Remove(Item(key).Index());
}

void ListImages::Renumber() {
    for (std::size_t i = 0; i < m_images.size(); ++i)
        m_images[i]->m_index = static_cast<int>(i + 1);
}

// ---- ImageList ----

ImageList::ImageList(Host* host, std::string name, int index)
    : Control(host, std::move(name), "ImageList", index) {
    SetHasPosition(false);
    SetWindowless();
}

int ImageList::ImageWidth() const {
    Touch();
    return m_imageWidth;
}
void ImageList::SetImageWidth(int pixels) {
    Touch();
    if (pixels < 0)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_imageWidth = pixels;
}
int ImageList::ImageHeight() const {
    Touch();
    return m_imageHeight;
}
void ImageList::SetImageHeight(int pixels) {
    Touch();
    if (pixels < 0)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_imageHeight = pixels;
}
long ImageList::MaskColor() const {
    Touch();
    return m_maskColor;
}
void ImageList::SetMaskColor(long value) {
    Touch();
    m_maskColor = value;
}
bool ImageList::UseMaskColor() const {
    Touch();
    return m_useMaskColor;
}
void ImageList::SetUseMaskColor(bool value) {
    Touch();
    m_useMaskColor = value;
}
long ImageList::BackColor() const {
    Touch();
    return m_backColor;
}
void ImageList::SetBackColor(long value) {
    Touch();
    m_backColor = value;
}

void ImageList::CheckImage(const ImageList* list, const std::string& image) {
    if (image.empty())
        return;
    if (!list)
        vb::Raise(35613, "ImageList", "ImageList must be initialized before it can be used");
    if (!list->m_images.Find(image))
        NotFound();
}

void ImageList::CaptureDesign() {
    m_design.clear();
    for (const auto& image : m_images.m_images)
        m_design.emplace_back(image->Key(), image->GetPicture());
    Control::CaptureDesign();
}

void ImageList::RestoreDesign() {
    m_images.Clear();
    for (const auto& [key, picture] : m_design)
        m_images.Add({}, key, picture);
    Control::RestoreDesign();
}

void ImageList::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("ImageWidth", &ImageList::ImageWidth, &ImageList::SetImageWidth, Defaults::ImageWidth);
    list.Add("ImageHeight", &ImageList::ImageHeight, &ImageList::SetImageHeight, Defaults::ImageHeight);
    list.Add("MaskColor", &ImageList::MaskColor, &ImageList::SetMaskColor, Defaults::MaskColor);
    list.Add("UseMaskColor", &ImageList::UseMaskColor, &ImageList::SetUseMaskColor, Defaults::UseMaskColor);
    list.Add("BackColor", &ImageList::BackColor, &ImageList::SetBackColor, Defaults::BackColor);
}

} // namespace ui
