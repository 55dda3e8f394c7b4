/*
 * Computes the screen rectangle the assistant window opens in: centred over an assistant list when
 * one is given, otherwise at the mouse pointer, pulled back into the available area.
 */
#include "automation/filter_window_place.h"

#include <algorithm>

namespace kiv {
namespace {

constexpr int kAboveTreeBottom = 40;
constexpr int kRoomBelowTop = 158;

}  // namespace

QRect FilterWindowPlace(QSize size, const std::optional<QRect>& tree, QPoint pointer, const QRect& available)
{
    if (tree) {
        // Example: a list at x 100 and 400 wide with a window 200 wide gives left 100 + (400 -
        // 200) / 2 = 200.
        const int left = tree->x() + (tree->width() - size.width()) / 2;
        const int bottomEdge = tree->y() + tree->height() - kAboveTreeBottom;
        return QRect(QPoint(left, bottomEdge - size.height()), size);
    }
    const int rightEdge = available.x() + available.width();
    const int bottomEdge = available.y() + available.height();
    const int left = std::min(pointer.x(), rightEdge - size.width());
    // The top only moves up, so a pointer near the bottom still leaves 158 pixels of room below.
    const int top = std::min(pointer.y(), bottomEdge - kRoomBelowTop);
    return QRect(QPoint(left, top), size);
}

}  // namespace kiv
