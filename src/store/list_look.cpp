/*
 * Works out the colours of one cell of the message list, each step overriding the one before.
 */
#include "store/list_look.h"

#include <algorithm>

namespace kiv {

CellLook LookOfCell(const ListLook& look, const RowState& row, int band, int column)
{
    CellLook cell{look.background, look.text};
    if (look.shadeCols && look.horShade) {
        // With horLines 2, bands 0 and 1 are shaded and bands 2 and 3 are not; 0 or less counts as
        // 1.
        const int lines = std::max(1, look.horLines);
        if (band % (2 * lines) < lines)
            cell.background = look.shading;
    }
    // Marks 1 to 8 index the array of 9; 0 and out-of-range marks keep the colour set so far.
    if (row.mark > 0 && row.mark < static_cast<int>(look.markColors.size()))
        cell.background = look.markColors[static_cast<size_t>(row.mark)];
    if (row.tagged)
        cell = {look.tagBack, look.tagText};
    if (look.shadeCols && !look.horShade && !row.tagged && row.mark == 0 && (look.vertShade >> column & 1))
        cell.background = look.shading;
    return cell;
}

}  // namespace kiv
