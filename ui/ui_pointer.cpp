// The mouse pointer: presence check, show/hide, the four shapes, moving it,
// and whether the left button is still held.
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

// Shapes are drawn as 16 rows of 16 characters:
//   '.'  the screen shows through
//   '#'  black (the hand) or inverted screen (the other shapes)
//   'o'  white (the hand's inside)
// A pixel becomes (screen AND screenMask) XOR cursorMask; bit 15 of a row
// is its leftmost pixel.
using Art = const char* const[16];

constexpr uint16_t rowBits(const char* row, char wanted1, char wanted2) {
  uint16_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    if (row[i] == wanted1 || row[i] == wanted2) bits = static_cast<uint16_t>(bits | (0x8000u >> i));
  }
  return bits;
}

constexpr bool rowsAreSixteenWide(const Art& art) {
  for (int r = 0; r < 16; ++r) {
    int n = 0;
    while (art[r][n] != '\0') ++n;
    if (n != 16) return false;
  }
  return true;
}

// Opaque shape: the screen is cleared under '#' and 'o'; 'o' is then set.
constexpr PointerShape opaqueShape(const Art& art, int hotX, int hotY) {
  PointerShape s{};
  for (int r = 0; r < 16; ++r) {
    s.screenMask[r] = static_cast<uint16_t>(~rowBits(art[r], '#', 'o'));
    s.cursorMask[r] = rowBits(art[r], 'o', 'o');
  }
  s.hotX = hotX;
  s.hotY = hotY;
  return s;
}

// Exclusive-or shape: the screen stays, '#' inverts it.
constexpr PointerShape xorShape(const Art& art, int hotX, int hotY) {
  PointerShape s{};
  for (int r = 0; r < 16; ++r) {
    s.screenMask[r] = 0xFFFF;
    s.cursorMask[r] = rowBits(art[r], '#', '#');
  }
  s.hotX = hotX;
  s.hotY = hotY;
  return s;
}

constexpr Art kHandArt = {
    "....##..........",
    "...#oo#.........",
    "...#oo#.........",
    "...#oo#.........",
    "...#oo###.......",
    "...#oo#oo###....",
    "...#oo#oo#oo##..",
    "##.#oo#oo#oo#o#.",
    "#o##oooooooo#o#.",
    "#oo#ooooooooooo#",
    ".#ooooooooooooo#",
    "..#oooooooooooo#",
    "..#ooooooooooo#.",
    "...#oooooooooo#.",
    "....#oooooooo#..",
    "....##########..",
};

constexpr Art kBeamArt = {
    "....###.###.....",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    ".......#........",
    "....###.###.....",
    "................",
    "................",
    "................",
};

constexpr Art kPencilArt = {
    ".............#..",
    "............###.",
    "...........####.",
    "..........####..",
    ".........####...",
    "........####....",
    ".......####.....",
    "......####......",
    ".....####.......",
    "....####........",
    "...#.##.........",
    "..###...........",
    "..##............",
    "................",
    "................",
    "................",
};

constexpr Art kQuestionArt = {
    "....######......",
    "...##....##.....",
    "...##....##.....",
    ".........##.....",
    "........##......",
    ".......##.......",
    ".......##.......",
    ".......##.......",
    "................",
    ".......##.......",
    ".......##.......",
    "................",
    "................",
    "................",
    "................",
    "................",
};

static_assert(rowsAreSixteenWide(kHandArt) && rowsAreSixteenWide(kBeamArt) &&
              rowsAreSixteenWide(kPencilArt) && rowsAreSixteenWide(kQuestionArt));

constexpr PointerShape kHand = opaqueShape(kHandArt, 5, 0);
constexpr PointerShape kBeam = xorShape(kBeamArt, 7, 3);
constexpr PointerShape kPencil = xorShape(kPencilArt, 13, 0);
constexpr PointerShape kQuestion = xorShape(kQuestionArt, 8, 6);

constexpr int kRememberRequest = 2;
constexpr long long kButtonSettleLoops = 25000;

int gRememberedShape = 0;   // the tool's shape, shown by request 2
int gCurrentShape = -1;     // the shape the driver has (-1: none set yet)

bool isShape(int shape) { return shape == 0 || shape == 1 || shape == 3 || shape == 4; }

}  // namespace

const PointerShape& pointerShapeData(int shape) {
  switch (shape) {
    case 1: return kBeam;
    case 3: return kPencil;
    case 4: return kQuestion;
    default: return kHand;
  }
}

void resetPointer() {
  gRememberedShape = 0;
  gCurrentShape = -1;
}

int pointerShape() { return gCurrentShape < 0 ? 0 : gCurrentShape; }

int initMouse() {
  if (!mouseReset()) return 0;
  gCurrentShape = -1;
  return -1;
}

void showPointer() { mouseShow(); }
void hidePointer() { mouseHide(); }

void setPointerShape(int request, bool remember) {
  int shape = request;
  if (request == kRememberRequest) {
    shape = gRememberedShape;
  } else if (!isShape(request)) {
    return;
  } else if (remember) {
    gRememberedShape = request;
  }
  if (shape == gCurrentShape) return;
  const PointerShape& data = pointerShapeData(shape);
  mouseSetShape(data.screenMask, data.cursorMask, data.hotX, data.hotY);
  gCurrentShape = shape;
}

void setPointerPosition(int x, int y) { mouseMoveTo(x, y); }

int leftButtonUp() {
  busyLoop(kButtonSettleLoops);
  return leftButtonHeld() ? 0 : 1;
}
