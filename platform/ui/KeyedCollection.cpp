/*
 * Raises the three errors shared by keyed collections, each naming the control given: 35600 for a
 * bad index, 35601 for a missing element, 35602 for a duplicate key.
 */
#include "platform/ui/KeyedCollection.h"

#include "platform/vb/Error.h"

namespace ui {

void RaiseIndexOutOfBounds(const char* control) {
    vb::Raise(35600, control, "Index out of bounds");
}

void RaiseElementNotFound(const char* control) {
    vb::Raise(35601, control, "Element not found");
}

void RaiseKeyNotUnique(const char* control) {
    vb::Raise(35602, control, "Key is not unique in collection");
}

} // namespace ui
