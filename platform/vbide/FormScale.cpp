/*
 * Converts designer positions between scale modes by way of twips. TwipsPerUnit gives the size of
 * each mode's unit, and ScaleModeOf and ScaleModeAround find the mode a node's numbers are written
 * in. RescaleContents multiplies a container's own Scale properties and its descendants' positions
 * by the ratio of the old unit to the new one. The walk does not go inside a child that has a
 * ScaleMode of its own, since that child's contents are written in its scale.
 */
#include "platform/vbide/FormScale.h"

#include "platform/vbide/FormValues.h"
#include "platform/vbide/PropertyCatalog.h"

#include <cmath>
#include <functional>

namespace vbide {

double TwipsPerUnit(int mode, bool horizontal) {
    switch (mode) {
    case 1:
        return 1;
    case 2:
        return 20;
    case 3:
        return 15;
    case 4:
        return horizontal ? 120 : 240;
    case 5:
        return 1440;
    case 6:
        return 1440 / 25.4;
    case 7:
        return 1440 / 2.54;
    default:
        return 0;
    }
}

bool HasScaleMode(const DesignerNode& node) {
    return FindPropertyInfo(node.progId, "ScaleMode").has_value();
}

int ScaleModeOf(const DesignerNode& node) {
    // A ScaleMode line that does not read as a number counts as 1.
    if (const auto* item = node.FindProperty("ScaleMode"))
        return static_cast<int>(ParseNumber(item->value).value_or(1));
    return HasScaleMode(node) ? 1 : 0;
}

int ScaleModeAround(const DesignerNode& node) {
    for (auto parent = node.parent.lock(); parent; parent = parent->parent.lock())
        if (HasScaleMode(*parent))
            return ScaleModeOf(*parent);
    return 1;
}

namespace {

void Rescale(DesignerNode& node, const char* name, double factor) {
    auto* item = node.FindProperty(name);
    if (!item)
        return;
    auto number = ParseNumber(item->value);
    if (!number)
        return;
    // Rounded to three decimals (12.34567 becomes 12.346), and the line's comment is kept.
    node.SetProperty(name, FormatNumber(std::round(*number * factor * 1000) / 1000), item->comment);
}

} // namespace

void RescaleContents(DesignerNode& container, int from, int to) {
    // Example: going from mode 3 (15 twips) to mode 1 (1 twip) gives 15, so a Left of 10 becomes
    // 150.
    double across = TwipsPerUnit(from, true) / TwipsPerUnit(to, true);
    double down = TwipsPerUnit(from, false) / TwipsPerUnit(to, false);
    for (const char* name : {"ScaleWidth", "ScaleLeft"})
        Rescale(container, name, across);
    for (const char* name : {"ScaleHeight", "ScaleTop"})
        Rescale(container, name, down);
    std::function<void(DesignerNode&)> walk = [&](DesignerNode& parent) {
        for (const auto& child : parent.Children()) {
            for (const char* name : {"Left", "Width", "X1", "X2"})
                Rescale(*child, name, across);
            for (const char* name : {"Top", "Height", "Y1", "Y2"})
                Rescale(*child, name, down);
            // A nested container's children stay in its own scale, so they are left as they are.
            if (!HasScaleMode(*child))
                walk(*child);
        }
    };
    walk(container);
}

} // namespace vbide
