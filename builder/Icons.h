#pragma once
// The main window's small icons: 16 images of 16 by 16 pixels as BMP files, each a coloured square on
// the light grey (192, 192, 192) that the image list masks out.
#include <string>

#include "platform/ui/Controls.h"

// The keys of the icons, in image list order.
inline constexpr const char* IconKeys[] = {
    "dependancy",  "building",      "checkreference", "checkreference2", "vbclass",        "vbform",
    "vbmodule",    "vbproject",     "builderror",     "buildok",         "projectwarning", "vbgroup",
    "vbreference", "vbusercontrol", "notepad",        "invalidreference"};

// The picture of the icon at position index (0 to 15).
ui::Picture IconPicture(int index);
