#include "ui/rescue_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A text of `pixels` at one line's width wrapped to `width`: whole lines of `lineHeight`.
std::function<int(int)> wrapped(int pixels, int lineHeight) {
  return [=](int width) { return pixels == 0 ? 0 : (pixels + width - 1) / std::max(1, width) * lineHeight; };
}

struct Named {
  const char* name;
  LayoutBox box;
};

std::vector<Named> boxesOf(const RescueLayout& at) {
  std::vector<Named> boxes = {{"open", at.open},       {"path", at.path},       {"code page", at.codePage},
                              {"summary", at.summary}, {"tree", at.tree},       {"details", at.details},
                              {"reason", at.reason},   {"rescue", at.buttons[0]}, {"undo", at.buttons[1]},
                              {"details button", at.buttons[2]}, {"close", at.buttons[3]}};
  std::erase_if(boxes, [](const Named& b) { return b.box.width == 0 || b.box.height == 0; });
  return boxes;
}

bool apart(const LayoutBox& a, const LayoutBox& b) {
  return a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top || b.bottom() <= a.top;
}

std::string shown(const LayoutBox& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) + "x" +
         std::to_string(b.height);
}

struct Case {
  const char* what;
  RescueMeasures measures;
};

// Spanish at 96 DPI; German labels and a long sentence; a CJK font at 144 DPI
// with the details shown; no sentence and no reason.
std::vector<Case> cases() {
  RescueMeasures spanish;
  spanish.summaryHeight = wrapped(900, 15);
  spanish.reasonHeight = wrapped(300, 15);
  RescueMeasures german = spanish;
  german.openWidth = 160;
  german.buttonWidth = 130;
  german.codePageWidth = 240;
  german.summaryHeight = wrapped(2400, 15);
  RescueMeasures cjk;
  cjk.margin = 12;
  cjk.gap = 9;
  cjk.openWidth = 150;
  cjk.buttonWidth = 120;
  cjk.buttonHeight = 36;
  cjk.codePageWidth = 270;
  cjk.codePageHeight = 33;
  cjk.lineHeight = 27;
  cjk.pathLeast = 180;
  cjk.treeLeast = 120;
  cjk.detailsLeast = 90;
  cjk.detailsShown = true;
  cjk.summaryHeight = wrapped(1500, 27);
  cjk.reasonHeight = wrapped(700, 27);
  RescueMeasures bare;
  return {{"Spanish", spanish}, {"German", german}, {"CJK at 144 DPI with details", cjk}, {"no texts", bare}};
}

// At the least size and above, every control lies inside the client area,
// apart from every other, and every wrapped text has the height of all its lines.
TEST(RescueLayout, EveryControlIsWholeInsideAndApartAtTheLeastSizeAndAbove) {
  for (const Case& c : cases()) {
    const RescueMeasures& m = c.measures;
    const LayoutSize least = leastClientSize(m);
    const std::vector<LayoutSize> sizes = {least, {least.width + 1, least.height + 1}, {least.width, least.height + 400},
                                           {least.width + 500, least.height}, {1920, 1080}};
    for (const LayoutSize& size : sizes) {
      const RescueLayout at = layOutRescueWindow(m, size.width, size.height);
      const std::string where = std::string(c.what) + " at " + std::to_string(size.width) + "x" +
                                std::to_string(size.height);
      const std::vector<Named> boxes = boxesOf(at);
      for (const Named& b : boxes) {
        EXPECT_TRUE(b.box.left >= 0 && b.box.top >= 0 && b.box.right() <= size.width && b.box.bottom() <= size.height)
            << where << ": " << b.name << " " << shown(b.box);
      }
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t k = i + 1; k < boxes.size(); ++k) {
          EXPECT_TRUE(apart(boxes[i].box, boxes[k].box)) << where << ": " << boxes[i].name << " "
                                                         << shown(boxes[i].box) << " and " << boxes[k].name << " "
                                                         << shown(boxes[k].box);
        }
      }
      const int inner = size.width - 2 * m.margin;
      EXPECT_EQ(at.summary.height, m.summaryHeight(inner)) << where;
      EXPECT_EQ(at.reason.height, m.reasonHeight(inner)) << where;
      EXPECT_GE(at.tree.height, m.treeLeast) << where;
      EXPECT_GE(at.path.width, m.pathLeast) << where;
      EXPECT_EQ(at.details.height > 0, m.detailsShown) << where;
      if (m.detailsShown) {
        EXPECT_GE(at.details.height, m.detailsLeast) << where;
      }
    }
  }
}

// The least size is no larger than it must be: one pixel less in either
// direction and something no longer fits whole.
TEST(RescueLayout, TheLeastSizeIsTight) {
  for (const Case& c : cases()) {
    const LayoutSize least = leastClientSize(c.measures);
    const RescueLayout narrower = layOutRescueWindow(c.measures, least.width - 1, least.height);
    EXPECT_TRUE(narrower.path.width < c.measures.pathLeast || narrower.buttons[0].left < c.measures.margin) << c.what;
    const RescueLayout lower = layOutRescueWindow(c.measures, least.width, least.height - 1);
    EXPECT_LT(lower.tree.height, c.measures.treeLeast) << c.what;
  }
}

// Wider, the texts wrap into fewer lines and the tree gets the height they leave.
TEST(RescueLayout, TheTreeTakesWhatTheWrappedTextsLeave) {
  RescueMeasures m;
  m.summaryHeight = wrapped(1200, 15);
  const LayoutSize least = leastClientSize(m);
  const RescueLayout narrow = layOutRescueWindow(m, least.width, least.height + 100);
  const RescueLayout wide = layOutRescueWindow(m, 1200 + 2 * m.margin, least.height + 100);
  EXPECT_EQ(wide.summary.height, 15);
  EXPECT_GT(narrow.summary.height, wide.summary.height);
  EXPECT_EQ(wide.tree.height - narrow.tree.height, narrow.summary.height - wide.summary.height);
}

}  // namespace
