/*
 * Loads picture files as raw bytes tagged with a format read from their first bytes, and
 * implements the image list control: a keyed ListImages collection plus size and colour settings.
 * Controls that show images call CheckImage to test an image name against the list attached to
 * them, or against none. CaptureDesign copies each image's key and picture, and RestoreDesign
 * rebuilds the collection from that copy, so restoring drops images added after the capture. Every
 * property accessor calls Touch first, as the collection getters in the header do.
 */
#include "platform/ui/ImageList.h"

#include <algorithm>
#include <cctype>

#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace ui {

namespace {
// Only a prefix is compared, so content after the first bytes is never examined. Input shorter
// than a signature compares unequal, so an empty or truncated file falls through to nullopt.
std::optional<std::string> PictureFormat(const std::string& bytes) {
    auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("BM"))
        return "bmp";
    if (starts("GIF87a") || starts("GIF89a"))
        return "gif";
    if (starts("\xFF\xD8\xFF"))
        return "jpg";
    // The explicit length of 4 is needed because these signatures contain NUL bytes, which would
    // end a plain string literal early.
    if (starts(std::string_view("\0\0\1\0", 4)))
        return "ico";
    if (starts(std::string_view("\0\0\2\0", 4)))
        return "cur";
    return std::nullopt;
}

// Accepts only ASCII digits, so a sign, a space or a decimal point disqualifies the text. With at
// most 9 digits the largest value is 999999999, which fits in an int, so stoi cannot overflow
// here. Leading zeros are allowed: "007" gives 7.
std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    return std::stoi(text);
}
} // namespace

Picture LoadPicture(const std::string& path) {
    // An empty path is no picture rather than an error, and yields an empty Picture.
    if (path.empty())
        return {};
    // A folder also exists on disk, so it is reported as file not found rather than read.
    if (!win::FileExists(path) || win::FolderExists(path))
        vb::Raise(vb::err::FileNotFound, "LoadPicture");
    // Reading is bounded by kMaxPictureFileSize.
    std::string bytes = win::ReadFileBytes(win::ToNative(path), kMaxPictureFileSize);
    const auto format = PictureFormat(bytes);
    // Readable bytes that match no known signature raise 481 and are not kept.
    if (!format)
        vb::Raise(481, "LoadPicture");
    return Picture{std::move(bytes), *format};
}

// ---- ListImages ----

ListImage& ListImages::Add(std::optional<int> index, std::string key, Picture picture) {
    // The key is checked before the position is resolved, so a duplicate key raises before
    // anything is inserted.
    RequireUnusedKey(key);
    const std::size_t at = PlaceOf(index);
    return Insert(at, std::make_unique<ListImage>(std::move(key), std::move(picture)));
}

const ListImage* ListImages::Find(const std::string& keyOrIndex) const {
    // A key match wins over an index: with a key "2" on the first image, Find("2") returns that
    // image, not the second one.
    if (const ListImage* image = FindKey(keyOrIndex))
        return image;
    // Index lookup counts from 1. With 3 images, "3" returns the last one, while "0", "4" or "-1"
    // return nullptr.
    if (const auto index = WholeNumber(keyOrIndex); index && *index >= 1 && *index <= Count())
        return &Item(*index);
    return nullptr;
}

// ---- ImageList ----

ImageList::ImageList(Host* host, std::string name, int index)
    : Control(host, std::move(name), "ImageList", index) {
    // The image list has no position and no window of its own.
    SetHasPosition(false);
    SetWindowless();
}

int ImageList::ImageWidth() const {
    Touch();
    return m_imageWidth;
}
void ImageList::SetImageWidth(int pixels) {
    Touch();
    // A negative size raises InvalidPropertyValue naming the control and leaves the old value.
    // Zero, the design default, is accepted.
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
    // An empty name passes even when no image list is attached.
    if (image.empty())
        return;
    if (!list)
        vb::Raise(35613, "ImageList", "ImageList must be initialized before it can be used");
    // Uses the same key-then-index lookup as Find, so "2" names the second image unless an image
    // has the key "2".
    if (!list->m_images.Find(image))
        RaiseElementNotFound("ImageList");
}

void ImageList::CaptureDesign() {
    // Only each image's key and picture are copied; a Tag set on an image is not part of the
    // snapshot.
    m_design.clear();
    for (const auto& image : m_images.Elements())
        m_design.emplace_back(image->Key(), image->GetPicture());
    Control::CaptureDesign();
}

void ImageList::RestoreDesign() {
    // The collection is emptied first, so the snapshot's keys cannot collide with keys left from
    // run time.
    m_images.Clear();
    for (const auto& [key, picture] : m_design)
        m_images.Add({}, key, picture);
    Control::RestoreDesign();
}

void ImageList::Describe(PropertyList& list) const {
    // The base class's properties are listed first, then the five this control adds, each with its
    // getter, setter and design default.
    Control::Describe(list);
    list.Add("ImageWidth", &ImageList::ImageWidth, &ImageList::SetImageWidth, Defaults::ImageWidth);
    list.Add("ImageHeight", &ImageList::ImageHeight, &ImageList::SetImageHeight, Defaults::ImageHeight);
    list.Add("MaskColor", &ImageList::MaskColor, &ImageList::SetMaskColor, Defaults::MaskColor);
    list.Add("UseMaskColor", &ImageList::UseMaskColor, &ImageList::SetUseMaskColor, Defaults::UseMaskColor);
    list.Add("BackColor", &ImageList::BackColor, &ImageList::SetBackColor, Defaults::BackColor);
}

} // namespace ui
