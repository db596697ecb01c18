/*
 * Tests the file list box control through a form that owns it, a temporary folder of sample files
 * and real list box window messages. The fixture builds the form and list, sets the mask and fills
 * the folder; each test then calls SetPath to fill the list. Clicks and keys are sent as mouse and
 * keyboard messages and followed by Pump, so the notifications they cause are handled before the
 * checks. Every OnChange call is recorded in `events` as "change " plus the current item, which
 * lets tests check both whether a change was reported and which item it named.
 */
#include "controls/KOLWrenFileListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/form.h"
#include "test_support.h"
#include "tests/platform/message_loop.h"

namespace {

using testing_support::TempFolder;
using testing_loop::Pump;

// By the style table below, bits 0x02, 0x08 and 0x10 give LBS_EXTENDEDSEL, LBS_MULTIPLESEL and
// LBS_NOINTEGRALHEIGHT, so several items can be selected.
constexpr uint16_t kMainWindowOptions = 0x1A;

// Reads the items through Count and Item, in list order.
std::vector<std::string> Items(const WrenFileListBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A form holding one file list box with the main window's options, and a
// folder of sprites: hidden and system ones, a folder named like a sprite,
// upper-case, Cyrillic and many-dotted names, and a file of another kind.
class FileListBoxTest : public ::testing::Test {
 protected:
  // `form` is declared before `list`, so it is built before NewWrenFileListBox uses it; swapping
  // the members would pass an unbuilt form.
  FileListBoxTest() : form("file list"), list(NewWrenFileListBox(form, kMainWindowOptions)) {
    form.SetSize(300, 400);
    list.ListBox.SetBounds({0, 0, 200, 200});
    // Each report records the current item at the moment of the call.
    list.OnChange = [this](WrenFileListBox& sender) {
      EXPECT_EQ(&sender, &list);
      events.push_back("change " + list.CurrentItem());
    };
    // The mask is set before any SetPath, so the first listing already filters by it.
    list.Mask = "*.xbm";
    // `sprites` ends in a backslash; see the test that strips it.
    sprites = temp.MakeFolder("Sprites");
    temp.MakeFile("Sprites\\Hero01.XBM");
    temp.MakeFile("Sprites\\tile.xbm");
    temp.MakeFile("Sprites\\ГеройA.xbm");
    temp.MakeFile("Sprites\\a.b.c.xbm");
    temp.MakeFile("Sprites\\hidden.xbm", FILE_ATTRIBUTE_HIDDEN);
    temp.MakeFile("Sprites\\system.xbm", FILE_ATTRIBUTE_SYSTEM);
    temp.MakeFile("Sprites\\readonly.xbm", FILE_ATTRIBUTE_READONLY);
    // Does not match *.xbm, so it appears only under the *.txt mask.
    temp.MakeFile("Sprites\\readme.txt");
    // A folder whose name matches the mask; it is not counted among the 7 listed files.
    temp.MakeFolder("Sprites\\tiles.xbm");
  }

  // Clicks item `index` with the mouse; `keys` adds MK_CONTROL or MK_SHIFT.
  void Click(int index, WPARAM keys = 0) {
    RECT rc{};
    // The point is taken from the item's own rectangle: 5 pixels in from the left and halfway
    // down.
    list.ListBox.Send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
    const LPARAM at = MAKELPARAM(rc.left + 5, (rc.top + rc.bottom) / 2);
    list.ListBox.Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
    list.ListBox.Send(WM_LBUTTONUP, keys, at);
    // Pump lets the notifications caused by the click reach OnChange before the caller checks
    // anything.
    Pump();
  }

  int IndexOf(const std::string& name) const {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Item(i) == name) return i;
    // -1 when no item has that exact name.
    return -1;
  }

  TempFolder temp;
  platform::Form form;
  WrenFileListBox& list;
  std::string sprites;
  std::vector<std::string> events;
};

TEST_F(FileListBoxTest, ListsTheMatchingFilesOfEveryAttributeInTheCaseAsked) {
  // Checks that the attributes were really set, so the hidden and system files truly test listing
  // regardless of attributes.
  ASSERT_TRUE(temp.HasAttributes("Sprites\\hidden.xbm", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(temp.HasAttributes("Sprites\\system.xbm", FILE_ATTRIBUTE_SYSTEM));
  const std::string hero = "ГеройA.xbm";
  const struct {
    int32_t caseMode;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"Hero01.XBM", "tile.xbm", hero, "a.b.c.xbm", "hidden.xbm", "system.xbm", "readonly.xbm"}},
      {1, {"hero01.xbm", "tile.xbm", "Геройa.xbm", "a.b.c.xbm", "hidden.xbm", "system.xbm", "readonly.xbm"}},
      {2, {"HERO01.XBM", "TILE.XBM", "ГеройA.XBM", "A.B.C.XBM", "HIDDEN.XBM", "SYSTEM.XBM", "READONLY.XBM"}},
      {7, {"Hero01.XBM", "tile.xbm", hero, "a.b.c.xbm", "hidden.xbm", "system.xbm", "readonly.xbm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("CaseMode " + std::to_string(c.caseMode));
    list.CaseMode = c.caseMode;
    // SetPath is called again for each mode, which lists the folder again in the new case.
    list.SetPath(sprites);
    EXPECT_EQ(list.Path, sprites) << "the folder is kept exactly as passed";
    EXPECT_EQ(Sorted(Items(list)), Sorted(c.want));
  }
}

// Every listed name is the name of the file it stands for: a look-alike would
// open another file ("cafe.xbm" for "café.xbm") or none ("??.xbm" for "日本.xbm").
TEST_F(FileListBoxTest, NamesBeyondWindows1251AreListedAsTheyAreAndOpenTheirOwnFile) {
  const std::string folder = temp.MakeFolder("Спрайты");
  const struct {
    std::string onDisk;
    std::string listed;  // with ASCII letters in lower case
  } files[] = {
      {"cafe.xbm", "cafe.xbm"}, {"café.xbm", "café.xbm"},   {"日本.xbm", "日本.xbm"},
      {"🐉.xbm", "🐉.xbm"},     {"ÉCOLE.XBM", "École.xbm"}, {"Ёлка.xbm", "Ёлка.xbm"},
  };
  std::vector<std::string> want;
  for (const auto& file : files) {
    temp.MakeFileWith("Спрайты\\" + file.onDisk, "content of " + file.onDisk);
    want.push_back(file.listed);
  }
  list.CaseMode = WrenFileListBox::kCaseLower;
  list.SetPath(folder);
  ASSERT_EQ(Sorted(Items(list)), Sorted(want));
  for (const auto& file : files) {
    const int index = IndexOf(file.listed);
    ASSERT_GE(index, 0) << file.listed;
    Click(index);
    EXPECT_EQ(list.CurrentItem(), file.listed);
    // Path plus the listed name must open the very file it stands for; the content written at
    // creation tells them apart.
    EXPECT_EQ(temp.Content(list.Path + list.CurrentItem()), "content of " + file.onDisk);
  }
}

TEST_F(FileListBoxTest, AFolderWithoutTheFinalBackslashIsKeptAsPassed) {
  // Drops the final backslash.
  const std::string folder = sprites.substr(0, sprites.size() - 1);
  list.SetPath(folder);
  EXPECT_EQ(list.Path, folder);
  // The 7 matching files: Hero01, tile, ГеройA, a.b.c, hidden, system and readonly.
  EXPECT_EQ(list.Count(), 7);
}

TEST_F(FileListBoxTest, SetMaskListsTheSameFolderAgain) {
  list.SetPath(sprites);
  list.SetMask("*.txt");
  EXPECT_EQ(list.Mask, "*.txt");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"readme.txt"}));
}

TEST_F(FileListBoxTest, AMissingFolderEmptiesPathAndKeepsTheList) {
  list.SetPath(sprites);
  Click(0);
  const std::vector<std::string> before = Items(list);
  // The folder is removed after a listing and a selection, so the next SetPath finds it missing.
  temp.Remove("Sprites");
  list.SetPath(sprites);
  EXPECT_EQ(list.Path, "");
  EXPECT_EQ(Items(list), before);
  EXPECT_TRUE(list.Selected(0)) << "the selection stays too";
}

TEST_F(FileListBoxTest, SelectionQueriesAtTheirBoundaries) {
  // An empty list reports -1, while a filled list with nothing selected reports 0.
  EXPECT_EQ(list.SelectedCount(), -1) << "empty list";
  EXPECT_FALSE(list.Selected(0));
  EXPECT_EQ(list.CurrentItem(), "");
  // Indices out of range give an empty name rather than failing.
  EXPECT_EQ(list.Item(0), "");

  list.SetPath(sprites);
  const int count = list.Count();
  ASSERT_EQ(count, 7);
  EXPECT_EQ(list.SelectedCount(), 0) << "filled list, nothing selected";
  list.ListBox.Send(LB_SETSEL, TRUE, 0);
  list.ListBox.Send(LB_SETSEL, TRUE, count - 1);
  EXPECT_EQ(list.SelectedCount(), 2);
  EXPECT_TRUE(list.Selected(0));
  EXPECT_TRUE(list.Selected(count - 1));
  EXPECT_FALSE(list.Selected(count)) << "one past the last";
  EXPECT_FALSE(list.Selected(-1));
  EXPECT_EQ(list.Item(count), "");
  EXPECT_EQ(list.Item(-1), "");
}

TEST_F(FileListBoxTest, SelectedIndicesAreTheSelectedItemsInListOrder) {
  EXPECT_EQ(list.SelectedIndices(), std::vector<int>{}) << "empty list";
  list.SetPath(sprites);
  ASSERT_EQ(list.Count(), 7);
  const std::vector<std::vector<int>> selections = {{}, {0}, {6}, {0, 6}, {1, 2, 4}, {0, 1, 2, 3, 4, 5, 6}};
  for (const std::vector<int>& selection : selections) {
    // In the list box, index -1 with FALSE clears the selection of every item.
    list.ListBox.Send(LB_SETSEL, FALSE, -1);
    // Last first, so that list order differs from the order of selecting.
    for (auto index = selection.rbegin(); index != selection.rend(); ++index) {
      list.ListBox.Send(LB_SETSEL, TRUE, *index);
    }
    std::vector<int> selected;
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Selected(i)) selected.push_back(i);
    }
    // Checks first that the selection took effect, so a mismatch below lies in SelectedIndices or
    // SelectedCount.
    ASSERT_EQ(selected, selection);
    EXPECT_EQ(list.SelectedIndices(), selection) << "have other indices than Selected tells, item by item";
    EXPECT_EQ(list.SelectedCount(), static_cast<int>(selection.size())) << "have another count than Selected tells";
  }

  // Options 0 set no multi-select style, so the box selects one item at most.
  WrenFileListBox& single = NewWrenFileListBox(form, 0);  // selects one item at most
  single.Mask = "*.xbm";
  single.SetPath(sprites);
  EXPECT_EQ(single.SelectedIndices(), std::vector<int>{}) << "nothing selected";
  EXPECT_EQ(single.SelectedCount(), 0);
  // SetCurIndex selects the item in a single-select box.
  single.SetCurIndex(3);
  ASSERT_TRUE(single.Selected(3));
  EXPECT_EQ(single.SelectedIndices(), std::vector<int>{3});
  EXPECT_EQ(single.SelectedCount(), 1);
}

TEST_F(FileListBoxTest, OnlyUserChangesReportAndCtrlClickKeepsTheCurrentItem) {
  // Called on an empty list, before any SetPath, and it must report nothing there too.
  list.SetCurIndex(0);
  list.SetPath(sprites);
  list.SetCurIndex(2);
  EXPECT_TRUE(events.empty()) << "SetPath and SetCurIndex reported " << events.size() << " events";

  // The first event comes only from this click.
  Click(1);
  const std::string second = list.Item(1);
  EXPECT_EQ(events, (std::vector<std::string>{"change " + second}));
  EXPECT_EQ(list.SelectedCount(), 1);

  Click(3, MK_CONTROL);
  EXPECT_EQ(list.SelectedCount(), 2);
  // The second Ctrl+click deselects item 3 but still reports it: the events are click 1, select 3
  // and deselect 3.
  Click(3, MK_CONTROL);  // deselects it again
  EXPECT_FALSE(list.Selected(3));
  EXPECT_EQ(list.SelectedCount(), 1);
  EXPECT_EQ(list.CurrentItem(), list.Item(3)) << "the deselected item keeps the focus";
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back(), "change " + list.Item(3));
}

TEST_F(FileListBoxTest, CurrentItemIsTheItemWithTheFocusRectangleUnderKeysAndClicks) {
  list.SetPath(sprites);
  ASSERT_EQ(list.Count(), 7);
  struct Step {
    const char* what;
    int click;       // the item clicked, or -1 for a key
    WPARAM keys;     // MK_CONTROL or MK_SHIFT with a click
    WPARAM key;      // the key pressed when no item is clicked
    int want;        // the item with the focus rectangle afterwards
  };
  const Step steps[] = {
      {"click", 1, 0, 0, 1},
      {"Down", -1, 0, VK_DOWN, 2},
      {"click after the key", 4, 0, 0, 4},
      {"Ctrl+click", 0, MK_CONTROL, 0, 0},
      {"Ctrl+click that deselects", 0, MK_CONTROL, 0, 0},
      {"Shift+click", 3, MK_SHIFT, 0, 3},
      {"Up", -1, 0, VK_UP, 2},
      {"End", -1, 0, VK_END, 6},
      {"click", 5, 0, 0, 5},
  };
  // Every step must cause exactly one report, naming the item with the focus rectangle.
  for (const Step& s : steps) {
    events.clear();
    if (s.click >= 0) {
      Click(s.click, s.keys);
    } else {
      // lParam 1 is a repeat count of 1; 0xC0000001 on key-up also sets the previous-state and
      // transition bits, as the system does for a real key release.
      list.ListBox.Send(WM_KEYDOWN, s.key, 1);
      list.ListBox.Send(WM_KEYUP, s.key, 0xC0000001);
      Pump();
    }
    // LB_GETCARETINDEX gives the item with the focus rectangle, which CurrentItem must match.
    const int caret = static_cast<int>(list.ListBox.Send(LB_GETCARETINDEX));
    EXPECT_EQ(caret, s.want) << s.what << ": the focus rectangle is on " << caret;
    EXPECT_EQ(list.CurrentItem(), list.Item(s.want))
        << s.what << ": have " << list.CurrentItem() << ", want " << list.Item(s.want);
    EXPECT_EQ(events, (std::vector<std::string>{"change " + list.Item(s.want)})) << s.what;
  }
}

TEST_F(FileListBoxTest, SetSelAndTheSelChangeNotificationReportOnce) {
  list.SetPath(sprites);
  // Selecting by a message sent straight to the box reports nothing.
  list.ListBox.Send(LB_SETSEL, TRUE, 4);
  EXPECT_TRUE(events.empty());
  // The notification goes to the form with the list box's handle, and the list reports it once.
  SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list.ListBox.Handle()));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(FileListBoxTest, IntegralHeightSnapsToWholeRows) {
  const struct {
    int height;
    bool integral;
    int want;
  } cases[] = {{200, true, 202}, {100, true, 104}, {202, true, 202}, {200, false, 200}};
  for (const auto& c : cases) {
    // The height is set before the call, so the snap is applied to that height.
    list.ListBox.SetHeight(c.height);
    list.SetIntegralHeight(c.integral);
    EXPECT_EQ(list.IntegralHeight, c.integral);
    EXPECT_EQ(list.ListBox.Height(), c.want) << "from " << c.height;
  }
}

TEST_F(FileListBoxTest, OptionBitsSelectTheListBoxStyles) {
  const struct {
    uint16_t options;
    DWORD want;
  } cases[] = {
      {0x001, LBS_DISABLENOSCROLL},         {0x002, LBS_EXTENDEDSEL},    {0x004, LBS_MULTICOLUMN | WS_HSCROLL},
      {0x008, LBS_MULTIPLESEL},             {0x010, LBS_NOINTEGRALHEIGHT}, {0x020, LBS_NOSEL},
      {0x040, LBS_SORT},                    {0x080, LBS_USETABSTOPS},    {0x100, 0},
      {0x200, LBS_NODATA},                  {0x400, LBS_OWNERDRAWFIXED}, {0x800, LBS_OWNERDRAWVARIABLE},
      {0x1A, LBS_EXTENDEDSEL | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT},
  };
  // Every list box gets these styles whatever its options.
  const DWORD base = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS;
  for (const auto& c : cases) {
    EXPECT_EQ(WrenFileListBox::StyleFor(c.options), base | c.want) << "options 0x" << std::hex << c.options;
  }
  // The system drops WS_VSCROLL from the window style while no scroll bar is needed.
  const DWORD style = GetWindowLongW(list.ListBox.Handle(), GWL_STYLE);
  const DWORD want = (base & ~WS_VSCROLL) | LBS_EXTENDEDSEL | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT;
  // Only the wanted bits are checked, since the window may carry other style bits.
  EXPECT_EQ(style & want, want);
  EXPECT_EQ(list.ListBox.GetFont().height, -11);
}

TEST_F(FileListBoxTest, ColorReachesTheListAtEverySuccessfulSetPath) {
  EXPECT_FALSE(list.ListBox.HasColor());
  // Color is only stored here; it reaches the list box at the next SetPath that succeeds.
  list.Color = platform::SystemColor(COLOR_WINDOW);
  list.SetPath(sprites);
  EXPECT_EQ(list.ListBox.Color(), platform::SystemColor(COLOR_WINDOW));
  list.Color = 0x00112233;
  // SetPath on a missing folder leaves the color the list box already has.
  list.SetPath(temp.Path() + "missing");
  EXPECT_EQ(list.ListBox.Color(), platform::SystemColor(COLOR_WINDOW)) << "a missing folder applies nothing";
}

}  // namespace
