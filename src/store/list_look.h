#pragma once

#include <QtGlobal>
#include <array>

namespace kiv {

// How the rows of the message list are coloured: the skin's colours (as 0xRRGGBB), the
// markings' colours and the shading settings.
struct ListLook {
    quint32 background = 0xffffff;  // skin colour Background
    quint32 text = 0x000000;        // skin colour Text
    quint32 shading = 0xeef2f8;     // skin colour Shading
    quint32 tagBack = 0x000080;     // skin colour TagBack
    quint32 tagText = 0xffffff;     // skin colour TagText
    std::array<quint32, 9> markColors{0, 0xff8080, 0xffd080, 0xffff80, 0x80ff80, 0x80ffff, 0x8080ff, 0xff80ff, 0xc0c0c0};  // 1 to 8
    bool shadeCols = false;  // ShadeCols
    bool horShade = false;   // HorShade: bands of rows instead of shaded columns
    int horLines = 1;        // HorLines: rows per band
    int vertShade = 0;       // VertShade: bit n shades column n (1 Subject, 2 From, 4 Date, ...)
    bool grid = false;       // Grid
};

// The colours of one cell.
struct CellLook {
    quint32 background = 0;
    quint32 text = 0;
};

struct RowState {
    int mark = 0;
    bool tagged = false;
};

// The look of a cell, later steps overriding earlier ones: the skin, bands of shaded rows
// (`band` counts the rows from the top), the marking, the tag, and lastly shaded columns for
// rows neither marked nor tagged.
CellLook LookOfCell(const ListLook& look, const RowState& row, int band, int column);

}  // namespace kiv
