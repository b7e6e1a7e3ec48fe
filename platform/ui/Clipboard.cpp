/*
 * Hands out one process-wide clipboard, built on first use as a function-local static.
 */
#include "platform/ui/Clipboard.h"

namespace ui {

ClipboardObject& Clipboard() {
    static ClipboardObject clipboard;
    return clipboard;
}

} // namespace ui
