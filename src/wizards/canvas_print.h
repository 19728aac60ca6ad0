// A canvas picture on the print run's printer (export/print_frame.h): the
// chart screens' printout and the dashboard's chart panes.
#pragma once

class OVCanvas;

// The canvas's pixels 0 .. width - 1, 0 .. height - 1 at four times their
// size from the top-left corner of the printable area, without margins: each
// canvas pixel a 4 x 4 square of its colour. Nothing without a printer or
// for an empty size.
void PrintCanvasPixels(const OVCanvas& canvas, int width, int height);
