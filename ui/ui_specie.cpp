// Specie editors: the specie table editor (the data dialog of object kind 2)
// and the composition editor of one state.
//
//   1. Table operations (add, delete, downstream removal)
//   2. The specie table editor
//   3. The composition editor
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "document/numbers.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "thermo/thermo.h"
#include "ui/ui.h"
#include "ui/ui_data_internal.h"
#include "ui/ui_editor_internal.h"

using namespace datadialog;

namespace {

constexpr int kMaxEditableSpecies = 19;  // ADD stops here; a species file may still bring 20
constexpr int kSpecieLines = 10;
constexpr int kNameLength = 10;
constexpr int kListColour = 12;
// Species at or above this count as present when typed in editFraction; a typed 0 falls below it
// and blanks the specie's marker.
constexpr float kPresent = 1e-30f;
constexpr int kMaxScrollRepeats = 10000;  // steps of one held press at most       // a smaller mole fraction takes the specie out of the mixture

// Column texts for one value line; the place in the table below is the k that specieValue takes,
// so the two must stay in the same order.
struct SpecieLine {
  const char* label;
  const char* units;
};
constexpr SpecieLine kSpecieLineTexts[kSpecieLines] = {
    {"Mole.Wt.", "[kg/kg-mole]"}, {"Ref. H", "[J/kg]"},  {"Ref. S", "[J/kg/K]"}, {"Cp0", "[J/kg/K]"},
    {"Cp1", "[J/kg/K]"},         {"Cp2", "[J/kg/K]"},  {"Cp3", "[J/kg/K]"},    {"Cp4", "[J/kg/K]"},
    {"Tmin", "[K]"},             {"Tmax", "[K]"}};

// The k-th number of a specie record, from moleWt on.
float& specieValue(SpecieRecord& s, int k) {
  switch (k) {
    case 0: return s.moleWt;
    case 1: return s.refH;
    case 2: return s.refS;
    case 8: return s.tMin;
    case 9: return s.tMax;
    default: return s.cp[k - 3];
  }
}

// Looks only at the entries in use, so leftovers beyond specieCount are not found. The result is a
// place in the composition, not a specie number.
int findEntry(const StateRecord& s, int specie) {
  for (int e = 0; e < s.specieCount && e < kMaxSpecies; ++e)
    if (s.composition[e].specie == specie) return e;
  return -1;
}

}  // namespace

// ===========================================================================
// 1. Table operations
// ===========================================================================
int addSpecie() {
  // Returns the new specie's index, or -1 when the table is full: at 18 species the new one takes
  // slot 18 and the count becomes 19, and the next call is refused. No state's composition is
  // touched.
  if (gDoc.specieCount >= kMaxEditableSpecies) return -1;
  const int slot = gDoc.specieCount;
  std::snprintf(gDoc.species[slot].name, sizeof gDoc.species[slot].name, "NEW");
  gDoc.specieCount = static_cast<int16_t>(slot + 1);
  gDoc.speciesModified = 1;
  return slot;
}

// Closes the gap in the table and then renumbers the compositions of all states, since entries
// refer to species by index. One specie must always remain, so the dialog has something to show.
// False means that nothing was changed.
bool deleteSpecie(int specie) {
  if (gDoc.specieCount <= 1) {
    MessageBox("Can't delete last specie.", 1);
    return false;
  }
  if (specie < 0 || specie >= gDoc.specieCount) return false;
  // With 4 species, deleting 1 copies 2 to 1 and 3 to 2.
  for (int k = specie; k + 1 < gDoc.specieCount; ++k) gDoc.species[k] = gDoc.species[k + 1];
  gDoc.specieCount = static_cast<int16_t>(gDoc.specieCount - 1);
  // Entries not in use are renumbered too: none may name a specie beyond the table.
  for (int s = 0; s < gDoc.stateCount; ++s) {
    StateRecord& st = gDoc.states[s];
    // Going from the last entry to the first means that any entry a removal moves down into place
    // e has already been renumbered and isn't lowered twice. Deleting specie 2 turns an entry for
    // 5 into 4; entries for 0, 1 or -1 stay as they are.
    for (int e = kMaxSpecies - 1; e >= 0; --e) {
      CompositionEntry& entry = st.composition[e];
      if (entry.specie == specie && e < st.specieCount)
        removeEntry(s, e);
      else if (entry.specie == specie)
        entry = {-1, 0.0f, kUnknown};
      else if (entry.specie > specie)
        --entry.specie;
    }
  }
  gDoc.speciesModified = 1;
  return true;
}

// Follows the processes breadth first from the given state and takes the specie out of each state
// reached. The start state keeps its own entry unless a loop of processes leads back to it: with 0
// to 1 to 2 to 0, starting at 0 also clears 0. The state must be a valid index, since it is used
// unchecked.
void removeSpecieDownstream(int specie, int state) {
  bool visited[kMaxStates + 1] = {};
  int queue[kMaxStates + 1];
  int head = 0, tail = 0;
  queue[tail++] = state;
  visited[state] = true;
  while (head < tail) {
    const int from = queue[head++];
    for (int p = 0; p < gDoc.processCount; ++p) {
      const int ex = gDoc.processes[p].exit;
      if (gDoc.processes[p].inlet != from || ex < 0 || ex >= gDoc.stateCount) continue;
      removeEntry(ex, findEntry(gDoc.states[ex], specie));
      // A state is marked when it is queued, so it enters the queue once at most. That ends the
      // walk on loops and keeps the queue within its array.
      if (!visited[ex]) {
        visited[ex] = true;
        queue[tail++] = ex;
      }
    }
  }
}

// ===========================================================================
// 2. The specie table editor
// ===========================================================================
namespace {

// Drawing, editing and the press test all take the field from here, so it can be moved in one
// place.
Rect nameField(const DialogLayout& g) {
  const int x = g.titleX, y = g.titleY + g.pitch;
  return {x, y, x + kNameLength * charWidth, y + lineHeight};
}

void drawSpecieLine(const DialogLayout& g, int specie, int k) {
  char head[32];
  // The padded head is 21 characters for every line, 8 + 12 + 1, so the values line up in one
  // column.
  std::snprintf(head, sizeof head, "%-8s%-12s ", kSpecieLineTexts[k].label, kSpecieLineTexts[k].units);
  drawDialogLine(g, k, head, specieValue(gDoc.species[specie], k), 0);
}

void drawName(const DialogLayout& g, int specie) {
  const Rect f = nameField(g);
  // Cuts a longer name to the ten characters the field can show.
  char name[kNameLength + 1];
  std::snprintf(name, sizeof name, "%s", gDoc.species[specie].name);
  drawFieldText(name, f.l, f.t, kNameLength, kFieldBackground, kFieldText, true);
}

void drawSpecieDialog(const DialogLayout& g, int specie) {
  // The frame and the value box come first because the lines, title and buttons are drawn on top
  // of them.
  hidePointer();
  drawRaisedBox(g.frame.l, g.frame.r, g.frame.t, g.frame.b);
  drawValueBox(g);
  for (int k = 0; k < kSpecieLines; ++k) drawSpecieLine(g, specie, k);
  drawText(g.titleX, g.titleY, kTitleColour, "Specie");
  drawName(g, specie);
  drawDialogButton(g.ok, "OK");
  drawDialogButton(g.cancel, "CANCEL");
  drawDialogButton(g.species, "NEXT");
  drawDialogButton(g.add, "ADD");
  drawDialogButton(g.remove, "DELETE");
  showPointer();
}

void editSpecieValue(const DialogLayout& g, int specie, int k) {
  // A reference into the table: the new number goes straight into the document, with no copy kept
  // to go back to.
  float& value = specieValue(gDoc.species[specie], k);
  char text[32];
  scientificText(text, sizeof text, static_cast<double>(value), 11, 3, true);
  FieldCheck check;
  check.accept = [](char* typed, int capacity, char* why, int whyCapacity, void*) {
    // The limits stay well inside the range of a float, about 3.4e38, which is what the value is
    // stored as.
    return acceptPlainNumber(typed, capacity, -1e35, 1e35, why, whyCapacity);
  };
  const int key = editField(g.box.l + 2, lineTop(g, k), text, 11, kFieldBackground, kFieldText, 1, &check);
  // Any key but Esc stores the number, even one left as it was, and sets the flag that makes
  // openSpecieDialog refuse CANCEL.
  if (key != pckey::kEsc) {
    value = parseNumber(text);
    gDoc.speciesModified = 1;
  }
  hidePointer();
  drawSpecieLine(g, specie, k);
  showPointer();
}

void editSpecieName(const DialogLayout& g, int specie) {
  const Rect f = nameField(g);
  // The edit works on a copy, so the table keeps the old name until the new one is accepted.
  char name[kNameLength + 1];
  std::snprintf(name, sizeof name, "%s", gDoc.species[specie].name);
  const int key = editField(f.l, f.t, name, kNameLength, kFieldBackground, kFieldText, 0);
  // An empty name is refused: the specie keeps its old one.
  if (key != pckey::kEsc && name[0] != '\0')
    std::snprintf(gDoc.species[specie].name, sizeof gDoc.species[specie].name, "%s", name);
  gDoc.speciesModified = 1;
  hidePointer();
  drawName(g, specie);
  showPointer();
}

// NEXT checks only the specie it leaves, while ADD and DELETE check none, so OK has to go through
// the whole table. It stops at the first bad specie, giving one message however many there are.
bool allSpeciesGood() {
  for (int k = 0; k < gDoc.specieCount; ++k) {
    if (checkSpecie(k)) continue;
    MessageBox("Some specie data is bad.", 1);
    recordError(13);
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 after OK, and -1 after CANCEL, with an empty table or when the presses end. Edits are
// made directly in the document's table. An index out of range is moved to the nearest specie:
// with 10 species, 25 opens 9.
int openSpecieDialog(int specie) {
  if (gDoc.specieCount <= 0) return -1;
  int current = specie < 0 ? 0 : (specie >= gDoc.specieCount ? gDoc.specieCount - 1 : specie);
  const DialogLayout g = layoutFor(2);
  drawSpecieDialog(g, current);
  setPointerShape(0, false);
  int result = -1;
  for (int n = 0; n < kPressLimit; ++n) {
    int16_t x, y;
    if (!nextPress(g.ok, g.cancel, x, y)) break;
    if (g.box.contains(x, y)) {
      editSpecieValue(g, current, lineAt(g, y, kSpecieLines));
    } else if (inStatusStrip(g, x, y)) {
      continue;
    } else if (nameField(g).contains(x, y)) {
      editSpecieName(g, current);
    } else if (g.species.contains(x, y)) {
      // A bad specie can't be left by NEXT. After the last one the dialog wraps round to the
      // first: with 10 species, 9 goes to 0.
      if (!checkSpecie(current)) {
        MessageBox("Current specie data is bad.", 1);
        recordError(13);
        continue;
      }
      current = (current + 1) % gDoc.specieCount;
      drawSpecieDialog(g, current);
    } else if (g.add.contains(x, y)) {
      const int added = addSpecie();
      if (added < 0) continue;
      current = added;
      drawSpecieDialog(g, current);
    } else if (g.remove.contains(x, y)) {
      if (!deleteSpecie(current)) continue;
      // The following specie has moved into the deleted one's place, so the index normally stays.
      // Only deleting the last needs a step back: with 5 species, deleting 4 leaves 4 and shows 3.
      if (current >= gDoc.specieCount) current = gDoc.specieCount - 1;
      drawSpecieDialog(g, current);
    } else if (g.ok.contains(x, y)) {
      // Bad data keeps the dialog open. The recalculation must come before the windows are drawn,
      // or they would show results from the old data.
      if (gDoc.speciesModified && !allSpeciesGood()) continue;
      offerSpeciesSave();
      calculateAll();
      drawAllWindows();
      result = 1;
      break;
    } else if (g.cancel.contains(x, y)) {
      // The edits went into the table itself, so there are no old values to put back; the dialog
      // then has to be left by OK.
      if (gDoc.speciesModified) {
        MessageBox("Too many changes--cannot restore data.", 1);
        continue;
      }
      result = -1;
      break;
    }
  }
  hidePointer();
  eraseRectangle(g.frame.l, g.frame.t, g.frame.r, g.frame.b);
  showPointer();
  return result;
}

// ===========================================================================
// 3. The composition editor
// ===========================================================================
namespace {

// Working copy of one state's composition. marker and fraction are indexed by specie number, not
// by place in the composition, so a list line maps to them directly; rebuildComposition turns them
// back into entries on OK.
struct CompositionEditor {
  int state;
  bool editable;
  char marker[kMaxSpecies];  // ' ' not in the mixture, '?' to be found, else the entry's status
  float fraction[kMaxSpecies];
  int first;                 // first specie shown
  int visible;               // lines of the list
  Rect box, list, bar, ok, cancel;
  int pitch;
};

CompositionEditor openEditor(int state) {
  const int W = screenWidth, H = screenHeight, cw = charWidth, p = lineHeight + 3;
  CompositionEditor ed{};
  ed.state = state;
  const int kind = gDoc.states[state].kind;
  // For other kinds of state the list can be scrolled, but pressOnList ignores presses on it.
  ed.editable = kind == kInfiniteSource || kind == kFiniteSource || kind == kReactor;
  ed.pitch = p;
  ed.box = {W / 2 - 150, H / 2 - 88, W / 2 + 150, H / 2 + 57};
  // A line needs 22 columns: name, blank, marker, blank and an 11-character number; the 23rd is
  // margin.
  ed.list = {W / 2 - 147, H / 2 - 81, W / 2 - 147 + 23 * cw, H / 2 + 50};
  ed.bar = {ed.list.r + 2, ed.list.t, ed.list.r + 2 + p, ed.list.b};
  ed.ok = {ed.box.r - 3 * cw - 10, ed.box.t + 7, ed.box.r - 10, ed.box.t + 7 + p};
  ed.cancel = {ed.box.r - 7 * cw - 10, ed.box.b - 7 - p, ed.box.r - 10, ed.box.b - 7};
  // 131 is the height of the list, from H / 2 - 81 to H / 2 + 50. A pitch of 17 gives 7 whole
  // lines.
  ed.visible = 131 / p;
  for (int k = 0; k < kMaxSpecies; ++k) {
    ed.marker[k] = ' ';
    ed.fraction[k] = 0.0f;
  }
  const StateRecord& s = gDoc.states[state];
  for (int e = 0; e < s.specieCount && e < kMaxSpecies; ++e) {
    const int sp = s.composition[e].specie;
    // An entry that names no specie of the table is passed over, since its number would index
    // outside the two arrays.
    if (sp < 0 || sp >= gDoc.specieCount) continue;
    ed.marker[sp] = static_cast<char>(s.composition[e].status);
    ed.fraction[sp] = s.composition[e].fraction;
  }
  return ed;
}

// pressOnList turns a press back into a line with the reverse of this formula; change both
// together.
int lineY(const CompositionEditor& ed, int line) { return ed.list.t + 2 + line * ed.pitch; }

void drawListLine(const CompositionEditor& ed, int line) {
  const int sp = ed.first + line;
  const int y = lineY(ed, line);
  // Cleared before the test for a specie, so lines past the end of the table go blank after
  // scrolling. With 10 species and first at 8, only the top two lines hold text.
  fill(ed.list.l + 1, y, ed.list.r - 1, y + ed.pitch - 2, 15);
  if (sp >= gDoc.specieCount) return;
  const int cw = charWidth;
  char text[32];
  std::snprintf(text, sizeof text, "%8.8s %c", gDoc.species[sp].name, ed.marker[sp]);
  drawText(ed.list.l + 2, y, kListColour, text);
  scientificText(text, sizeof text, static_cast<double>(ed.fraction[sp]), 11, 3, false);
  drawText(ed.list.l + 2 + 11 * cw, y, kListColour, text);
  const int bottom = y + ed.pitch - 3;
  // These two rectangles cover the same columns that pressOnList tests for the name and the
  // fraction, and have to move with them.
  noteSpecieTarget(gDoc.species[sp].name, ed.list.l + 2, y, ed.list.l + 2 + 8 * cw - 1, bottom);
  noteFractionTarget(gDoc.species[sp].name, ed.list.r - 11 * cw, y, ed.list.r, bottom);
}

// The list selector's scroll bar: filled arrows and a hatched thumb.
void drawScrollBar(const CompositionEditor& ed) {
  const Rect& b = ed.bar;
  drawListScrollColumn(b.l, b.t, b.r, b.b, ed.pitch);
  drawListThumb(b.l, b.t, b.r, b.b, ed.pitch, ed.first, gDoc.specieCount);
}

void drawList(const CompositionEditor& ed) {
  hidePointer();
  grSetColor(8);
  grRectangle(ed.list.l, ed.list.t, ed.list.r, ed.list.b);
  for (int line = 0; line < ed.visible; ++line) drawListLine(ed, line);
  drawScrollBar(ed);
  showPointer();
}

void drawEditor(const CompositionEditor& ed) {
  drawList(ed);
  // drawList has shown the pointer again, so it must be hidden once more for the buttons.
  hidePointer();
  drawDialogButton(ed.ok, "OK");
  drawDialogButton(ed.cancel, "CANCEL");
  showPointer();
}

// An arrow steps one line, again and again while the button is held; a
// press between the arrows jumps in proportion.
void scroll(CompositionEditor& ed, int y) {
  const int count = gDoc.specieCount;
  // With no species the upper bound below would be -1, and std::clamp is undefined when its upper
  // bound is under the lower one.
  if (count <= 0) return;
  const Rect& b = ed.bar;
  // Each arrow is as tall as one line pitch, at the two ends of the bar.
  if (y < b.t + ed.pitch || y > b.b - ed.pitch) {
    const int step = y < b.t + ed.pitch ? -1 : 1;
    for (int repeat = 0; repeat < kMaxScrollRepeats; ++repeat) {
      ed.first = std::clamp(ed.first + step, 0, count - 1);
      drawList(ed);
      if (repeatStepUp()) break;
    }
    return;
  } else {
    const int inner = b.b - b.t - 2 * ed.pitch;
    // With a bar 131 high, pitch 11 and 10 species, inner is 109; a press 60 below the top gives
    // 10 * 49 / 109 = 4. A press at the lowest point gives count itself, which the next line
    // brings back to the last specie.
    if (inner > 0) ed.first = count * (y - b.t - ed.pitch) / inner;
    if (ed.first > count - 1) ed.first = count - 1;
    if (ed.first < 0) ed.first = 0;
  }
  drawList(ed);
}

void editFraction(CompositionEditor& ed, int sp, int line) {
  char text[32];
  scientificText(text, sizeof text, static_cast<double>(ed.fraction[sp]), 11, 3, false);
  FieldCheck check;
  check.accept = [](char* typed, int capacity, char* why, int whyCapacity, void*) {
    if (acceptPlainNumber(typed, capacity, 0.0, 1.0, why, whyCapacity)) return true;
    // Replaces whatever reason the number check gave with one that speaks of mole fractions.
    std::snprintf(why, static_cast<size_t>(whyCapacity), "A mole fraction is a number from 0 to 1.");
    return false;
  };
  const int key = editField(ed.list.l + 2 + 11 * charWidth, lineY(ed, line), text, 11, kFieldBackground,
                            kFieldText, 1, &check);
  if (key != pckey::kEsc) {
    // Takes the specie out of the states fed by this one at once, without waiting for OK, and even
    // when the number was left unchanged.
    removeSpecieDownstream(sp, ed.state);
    float v = parseNumber(text);
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    ed.fraction[sp] = v;
    // A number typed over '?' makes the specie user-given; a typed 0 takes it out of the mixture,
    // and rebuildComposition then drops its entry.
    ed.marker[sp] = v >= kPresent ? kUser : ' ';
  }
  hidePointer();
  drawListLine(ed, line);
  showPointer();
}

// A press on a name switches the specie in as '?' or out with fraction 0. A press on the number
// edits it, but only for '?' or user-given species, so one outside the mixture must first be
// switched in by its name.
void pressOnList(CompositionEditor& ed, int x, int y) {
  if (!ed.editable) return;
  const int line = (y - ed.list.t - 2) / ed.pitch;
  if (line < 0 || line >= ed.visible) return;
  const int sp = ed.first + line;
  if (sp >= gDoc.specieCount) return;
  const int cw = charWidth;
  if (x >= ed.list.l + 2 && x < ed.list.l + 2 + 8 * cw) {
    if (ed.marker[sp] == ' ') {
      ed.marker[sp] = '?';
    } else {
      ed.marker[sp] = ' ';
      ed.fraction[sp] = 0.0f;
    }
    drawList(ed);
  } else if (x >= ed.list.r - 11 * cw && x <= ed.list.r) {
    if (ed.marker[sp] == '?' || ed.marker[sp] == kUser) editFraction(ed, sp, line);
  }
}

// The state's composition from the lists, specie by specie in table order.
void rebuildComposition(const CompositionEditor& ed) {
  // Entries already there are updated in place, species new to the mixture are appended, and those
  // with a blank marker and no fraction are removed, here and downstream. A '?' with fraction 0 is
  // kept as an unknown.
  StateRecord& s = gDoc.states[ed.state];
  for (int sp = 0; sp < gDoc.specieCount; ++sp) {
    const int e = findEntry(s, sp);
    const float f = ed.fraction[sp];
    if (e >= 0) {
      CompositionEntry& entry = s.composition[e];
      entry.fraction = f > kPresent ? f : 0.0f;
      entry.status = static_cast<int16_t>(ed.marker[sp]);
      if (f <= kPresent && ed.marker[sp] == ' ') {
        removeEntry(ed.state, e);
        removeSpecieDownstream(sp, ed.state);
      }
    } else if (s.specieCount < kMaxSpecies && (f > kPresent || ed.marker[sp] == '?')) {
      s.composition[s.specieCount] = {static_cast<int16_t>(sp), f > kPresent ? f : 0.0f,
                                      f > kPresent ? kUser : kUnknown};
      ++s.specieCount;
    }
  }
}

}  // namespace

// Returns 1 after OK, and -1 after CANCEL, for a bad state index, when the box can't be opened or
// when the presses end.
int editComposition(int state) {
  if (state < 0 || state >= gDoc.stateCount) return -1;
  CompositionEditor ed = openEditor(state);
  hidePointer();
  SavedBoxGuard box(openSavedBox(ed.box.l, ed.box.r, ed.box.t, ed.box.b));
  showPointer();
  if (!box) return -1;
  drawEditor(ed);
  int result = -1;
  for (int n = 0; n < kPressLimit; ++n) {
    int16_t x, y;
    if (!nextPress(ed.ok, ed.cancel, x, y)) break;
    if (ed.list.contains(x, y)) {
      pressOnList(ed, x, y);
      continue;
    }
    if (ed.bar.contains(x, y)) {
      scroll(ed, y);
      continue;
    }
    const bool ok = ed.ok.contains(x, y);
    if (!ok && !ed.cancel.contains(x, y)) continue;
    // CANCEL skips this, so the marks and fractions in the lists are dropped with the editor.
    if (ok) rebuildComposition(ed);
    result = ok ? 1 : -1;
    // A state the editor cannot change would hold the editor open for ever.
    if (checkCompositionSums(state) == 1 && ed.editable) continue;
    break;
  }
  // Runs after CANCEL too, since editFraction may already have taken species out of states
  // downstream.
  solveNetwork();
  hidePointer();
  // Closed by hand rather than left to the guard, so that it happens while the pointer is hidden.
  box.close();
  showPointer();
  return result;
}
