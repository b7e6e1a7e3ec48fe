#pragma once
// ui::ImageList: the common controls' image list, images kept by index and key for the tree view, the
// list view and the tab strip. The images are the bytes of picture files (LoadPicture); nothing is drawn.
//
// Rules kept from the common controls:
//   - ListImages is a keyed collection (KeyedCollection.h: counting from 1, keys, errors 35600 .. 35602).
//   - A control that shows images names them by key (or by index, written in decimal): a key its image
//     list lacks is error 35601, and naming an image while no image list is attached is error 35613
//     ("ImageList must be initialized before it can be used"). CheckImage does that check.
//   - ImageWidth and ImageHeight are in pixels and kept as settings (pictures are not decoded).
//   - LoadPicture(path) reads a picture file: BMP, GIF, JPEG, ICO and CUR files are known by their first
//     bytes; error 53 when the file is missing, 481 ("Invalid picture") for any other content, 75 when
//     it is not a regular file (never waited on), 7 when it is larger than kMaxPictureFileSize (both
//     naming the file, nothing read past the bound).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/KeyedCollection.h"

namespace ui {

inline constexpr std::size_t kMaxPictureFileSize = 16 * 1024 * 1024;

Picture LoadPicture(const std::string& path);

class ListImage : public Numbered {
public:
    ListImage(std::string key, Picture picture) : m_key(std::move(key)), m_picture(std::move(picture)) {}
    const std::string& Key() const noexcept { return m_key; }
    const std::string& Tag() const noexcept { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    const Picture& GetPicture() const noexcept { return m_picture; }

private:
    std::string m_key;
    std::string m_tag;
    Picture m_picture;
};

class ListImages : public KeyedCollection<ListImage> {
public:
    ListImages() : KeyedCollection("ImageList") {}
    ListImage& Add(std::optional<int> index, std::string key, Picture picture);
    // By key, or by index when the text is a whole number; nullptr when there is none.
    const ListImage* Find(const std::string& keyOrIndex) const;

private:
    friend class ImageList;
};

class ImageList : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr int ImageWidth = 0;
        static constexpr int ImageHeight = 0;
        static constexpr long MaskColor = 0xC0C0C0;
        static constexpr bool UseMaskColor = true;
        static constexpr long BackColor = color::WindowBackground;
    };

    ImageList(Host* host, std::string name, int index = -1);

    ListImages& GetListImages() {
        Touch();
        return m_images;
    }
    const ListImages& GetListImages() const {
        Touch();
        return m_images;
    }
    int ImageWidth() const;
    void SetImageWidth(int pixels);
    int ImageHeight() const;
    void SetImageHeight(int pixels);
    long MaskColor() const;
    void SetMaskColor(long value);
    bool UseMaskColor() const;
    void SetUseMaskColor(bool value);
    long BackColor() const;
    void SetBackColor(long value);

    // Raises 35601 or 35613 when a control with this image list (nullptr: none) cannot show the image;
    // an empty name is no image and always passes.
    static void CheckImage(const ImageList* list, const std::string& image);

    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void Describe(PropertyList& list) const override;

private:
    friend class ListImages;
    ListImages m_images;
    int m_imageWidth{Defaults::ImageWidth};
    int m_imageHeight{Defaults::ImageHeight};
    long m_maskColor{Defaults::MaskColor};
    bool m_useMaskColor{Defaults::UseMaskColor};
    long m_backColor{Defaults::BackColor};
    std::vector<std::pair<std::string, Picture>> m_design;
};

} // namespace ui
