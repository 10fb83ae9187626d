#pragma once
// Where the rescue window's controls go, from the sizes the window measured
// at its font and DPI (labels, the widest code page entry, wrapped texts), and
// the least client area that keeps every button and every line whole. Pure:
// sizes in, rectangles out; the window (rescue_window_win32.cpp) measures and
// moves.
//
//   [Abrir proyecto…] C:\Juegos\Demo…                 [Página de códigos ▾]
//   The first sentence, wrapped to the width, as many lines as it takes.
//   ┌ the tree: whatever height the rest leaves ─────────────────────────┐
//   └────────────────────────────────────────────────────────────────────┘
//   ┌ the details, when shown: two fifths of that height ────────────────┐
//   └────────────────────────────────────────────────────────────────────┘
//   Why «Rescatar» is out of use, wrapped, when it is.
//                          [Rescatar] [Deshacer] [Detalles] [Cerrar]

#include <cstddef>
#include <functional>

struct LayoutBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

// What the window measured, in pixels at its DPI.
struct RescueMeasures {
  int margin = 8;
  int gap = 6;
  int openWidth = 100;       // «Abrir proyecto…», its label and the button's padding
  int buttonWidth = 80;      // each bottom button: the widest of their labels
  int buttonHeight = 24;
  int codePageWidth = 180;   // the code page choice: its widest entry and the arrow
  int codePageHeight = 22;   // the choice closed
  int lineHeight = 15;       // one line of the window's font
  int pathLeast = 120;       // the folder's path (cut with an ellipsis): the least width it keeps
  int treeLeast = 80;        // the tree: the least height that shows a few maps
  int detailsLeast = 60;     // the details, when shown: the least height
  bool detailsShown = false;
  // The height the first sentence, and the reason «Rescatar» is out of use,
  // take when wrapped to a width (0 for no text).
  std::function<int(int)> summaryHeight = [](int) { return 0; };
  std::function<int(int)> reasonHeight = [](int) { return 0; };
};

// The four buttons of the bottom row, in their order.
constexpr std::size_t BOTTOM_BUTTONS = 4;  // Rescatar, Deshacer, Detalles, Cerrar

struct RescueLayout {
  LayoutBox open;
  LayoutBox path;
  LayoutBox codePage;  // closed
  LayoutBox summary;
  LayoutBox tree;
  LayoutBox details;   // empty when the details are not shown
  LayoutBox reason;    // empty when there is no reason to tell
  LayoutBox buttons[BOTTOM_BUTTONS];
};

struct LayoutSize {
  int width = 0;
  int height = 0;
};

// The least client area: every button and the path's least width side by
// side, every line of the texts wrapped at that width, the tree (and the
// details) at their least height.
LayoutSize leastClientSize(const RescueMeasures& measures);

// The controls in a client area of `width` by `height`. At the least size or
// above, every box lies inside the area and apart from the others; the tree
// (and the details) take what the texts and the buttons leave.
RescueLayout layOutRescueWindow(const RescueMeasures& measures, int width, int height);
