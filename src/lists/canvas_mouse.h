// Presses, moves and releases on MainCanvas over a list screen: the zones
// are tested in a fixed order (title line, bottom bar and its top edge,
// header row, rows), and the header's column separators and the list's
// bottom edge are dragged.
#pragma once

void ListCanvasMouseDown(int x, int y);
void ListCanvasMouseMove(int x, int y);
void ListCanvasMouseUp(int x, int y);
// Screens 3 and 7: oldest first and newest first exchange.
void ToggleListOrder();
