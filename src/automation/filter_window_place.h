#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace kiv {

// Where the assistant window of `size` opens (all in screen coordinates). Over an assistant
// list `tree`: centred on it, its bottom edge 40 pixels above the list's bottom edge. Without
// one: its top left corner at the mouse `pointer`, moved left so that its right edge stays in
// `available`, and up so that its top lies at least 158 pixels above the bottom of `available`.
QRect FilterWindowPlace(QSize size, const std::optional<QRect>& tree, QPoint pointer, const QRect& available);

}  // namespace kiv
