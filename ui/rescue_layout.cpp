/*
 * Computes the rescue window's least client size and its controls' rectangles from measured sizes.
 * The top row is pinned to the top, and the buttons and the reason text to the bottom. The tree,
 * and the details when shown, take what is left between them. Wrapped texts are measured at the
 * inner width.
 */
#include "ui/rescue_layout.h"

#include <algorithm>

namespace {

int topRowHeight(const RescueMeasures& m) { return std::max({m.buttonHeight, m.codePageHeight, m.lineHeight}); }

int bottomRowWidth(const RescueMeasures& m) {
  return static_cast<int>(BOTTOM_BUTTONS) * m.buttonWidth + static_cast<int>(BOTTOM_BUTTONS - 1) * m.gap;
}

// A wrapped text's height and the gap after it; nothing at all for no text.
int withGap(int height, int gap) { return height > 0 ? height + gap : 0; }

}  // namespace

LayoutSize leastClientSize(const RescueMeasures& m) {
  // With the defaults, 100 + 6 + 120 + 6 + 180 = 412, which is wider than the buttons' 4·80 + 3·6
  // = 338, so width = 16 + 412 = 428. With no texts the height is 8 + 24 + 6 + 80 + 6 + 24 + 8 =
  // 156.
  const int topRow = m.openWidth + m.gap + m.pathLeast + m.gap + m.codePageWidth;
  const int width = 2 * m.margin + std::max(topRow, bottomRowWidth(m));
  const int inner = width - 2 * m.margin;
  const int height = m.margin + topRowHeight(m) + m.gap + withGap(m.summaryHeight(inner), m.gap) + m.treeLeast +
                     (m.detailsShown ? m.gap + m.detailsLeast : 0) + m.gap + withGap(m.reasonHeight(inner), m.gap) +
                     m.buttonHeight + m.margin;
  return {width, height};
}

RescueLayout layOutRescueWindow(const RescueMeasures& m, int width, int height) {
  RescueLayout at;
  const int inner = std::max(0, width - 2 * m.margin);
  const int row = topRowHeight(m);
  // Centres a control in the top row: with a row of 24, the 22-pixel code page sits at 8 + 1 = 9.
  const auto centred = [&](int size) { return m.margin + (row - size) / 2; };
  at.open = {m.margin, centred(m.buttonHeight), m.openWidth, m.buttonHeight};
  at.codePage = {width - m.margin - m.codePageWidth, centred(m.codePageHeight), m.codePageWidth, m.codePageHeight};
  const int pathLeft = at.open.right() + m.gap;
  at.path = {pathLeft, centred(m.lineHeight), std::max(0, at.codePage.left - m.gap - pathLeft), m.lineHeight};

  int y = m.margin + row + m.gap;
  const int summary = m.summaryHeight(inner);
  at.summary = {m.margin, y, inner, summary};
  y += withGap(summary, m.gap);

  const int buttonsTop = height - m.margin - m.buttonHeight;
  int x = width - m.margin - bottomRowWidth(m);
  for (LayoutBox& button : at.buttons) {
    button = {x, buttonsTop, m.buttonWidth, m.buttonHeight};
    x += m.buttonWidth + m.gap;
  }
  const int reason = m.reasonHeight(inner);
  at.reason = {m.margin, buttonsTop - withGap(reason, m.gap), reason > 0 ? inner : 0, reason};

  // The tree and the details share what is left between the texts.
  const int areaBottom = (reason > 0 ? at.reason.top : buttonsTop) - m.gap;
  const int area = std::max(0, areaBottom - y);
  int treeBottom = areaBottom;
  if (m.detailsShown) {
    // The details get two fifths of the area, but never more than leaves the tree its least
    // height, and never less than detailsLeast. Area 300 gives min(120, 214) = 120; area 100 gives
    // max(60, min(40, 14)) = 60.
    const int details = std::max(m.detailsLeast, std::min(area * 2 / 5, area - m.gap - m.treeLeast));
    at.details = {m.margin, areaBottom - details, inner, details};
    treeBottom = at.details.top - m.gap;
  }
  at.tree = {m.margin, y, inner, std::max(0, treeBottom - y)};
  return at;
}
