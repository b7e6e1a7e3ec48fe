#pragma once
// The splitter's two cursors, as 32 x 32 monochrome cursor files (".cur" pictures):
//   - LeftRightCursor: two vertical lines with an arrow to each side, hot spot 15, 15 (vertical bars);
//   - UpDownCursor: two horizontal lines with an arrow up and an arrow down, hot spot 15, 14
//     (horizontal bars).
#include "platform/ui/Picture.h"

namespace TamsikSplitter {

ui::Picture LeftRightCursor();
ui::Picture UpDownCursor();

} // namespace TamsikSplitter
