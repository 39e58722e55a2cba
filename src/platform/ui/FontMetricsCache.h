// SPDX-License-Identifier: MIT
#pragma once

class QFontMetrics;
class TFont;

// The metrics of a font, kept: a grid lays out and measures every cell it paints in one or
// two fonts, and making a QFont and its metrics anew each time costs more than drawing the
// cell. The reference holds until the next call with another font.
const QFontMetrics &metricsOf(const TFont &font);
