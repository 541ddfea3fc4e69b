// The popup menu model: placing items by index, separators, prefixes, check
// marks, lookups outside the items, and the actions of chosen items.
#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/IPopupMenu.h"
#include "gtest/gtest.h"

namespace {
// Collects every item's text in index order so that a whole menu can be compared with one expected
// vector; a separator shows up as an empty string.
std::vector<std::string> Texts(const IPopupMenu& menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < menu.GetNItems(); ++i) texts.push_back(menu.GetItemText(i));
  return texts;
}
}  // namespace

TEST(PopupMenu, ANewMenuIsEmpty) {
  IPopupMenu menu;
  EXPECT_EQ(menu.GetNItems(), 0);
  EXPECT_EQ(menu.GetPrefix(), 0);
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
  EXPECT_FALSE(menu.GetPredefinedFlag());
}

// With "a" and "b" already added, the cases trace the index rule: -1, 2 and 5 append; 0 and -7 put
// the new item first; 1 puts it between them.
TEST(PopupMenu, ItemsArePlacedByTheIndexRule) {
  const struct {
    int index;
    std::vector<std::string> expected;
  } kCases[] = {
      {-1, {"a", "b", "x"}}, {5, {"a", "b", "x"}},  {2, {"a", "b", "x"}},
      {0, {"x", "a", "b"}},  {-7, {"x", "a", "b"}}, {1, {"a", "x", "b"}},
  };
  for (const auto& c : kCases) {
    IPopupMenu menu;
    menu.AddItem("a");
    menu.AddItem("b");
    IPopupMenuItem* item = menu.AddItem("x", c.index, IPopupMenuItem::kDisabled);
    ASSERT_NE(item, nullptr);
    // The flag passed with the index must reach the item whatever position it lands in, so this is
    // checked in every case.
    EXPECT_FALSE(item->GetEnabled());
    EXPECT_EQ(Texts(menu), c.expected) << "index " << c.index;
  }
}

TEST(PopupMenu, SeparatorsTakeAPosition) {
  IPopupMenu menu;
  for (const char* text : {"one", "two", "three"}) menu.AddItem(text);
  IPopupMenuItem* separator = menu.AddSeparator(1);
  EXPECT_TRUE(separator->GetIsSeparator());
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"one", "", "two", "three"}));
  EXPECT_EQ(menu.GetItem(1), separator);
}

TEST(PopupMenu, SubmenusAreNotOwnedByTheirItems) {
  IPopupMenu submenu;
  submenu.AddItem("inner");
  {
    IPopupMenu menu;
    IPopupMenuItem* item = menu.AddItem("more", &submenu);
    EXPECT_EQ(item->GetSubmenu(), &submenu);
    // The index rule holds for the overload that takes a submenu too: index 0 puts the item first.
    IPopupMenuItem* first = menu.AddItem("first", 0, &submenu);
    EXPECT_EQ(menu.GetItem(0), first);
  }
  // The parent menu is destroyed at the closing brace above, yet the submenu still reports its one
  // item.
  EXPECT_EQ(submenu.GetNItems(), 1) << "still alive after its parent went";
}

TEST(PopupMenu, OnlyPrefixModesZeroToThreeAreTaken) {
  IPopupMenu menu;
  menu.SetPrefix(2);
  menu.SetPrefix(4);
  menu.SetPrefix(-1);
  // The modes 4 and -1 are ignored, so the earlier 2 stays; 0 is then taken as the lowest accepted
  // mode.
  EXPECT_EQ(menu.GetPrefix(), 2);
  menu.SetPrefix(0);
  EXPECT_EQ(menu.GetPrefix(), 0);
}

TEST(PopupMenu, CheckMarks) {
  IPopupMenu menu;
  for (const char* text : {"a", "b", "c"}) menu.AddItem(text);
  EXPECT_TRUE(menu.CheckItem(0, true));
  EXPECT_TRUE(menu.CheckItem(2, true));
  // CheckItem reports whether the index named an item; 10 is past the three items, so it returns
  // false.
  EXPECT_FALSE(menu.CheckItem(10, true));
  // This clears the marks set on items 0 and 2 while it checks item 1.
  menu.CheckItemAlone(1);
  EXPECT_FALSE(menu.IsItemChecked(0));
  EXPECT_TRUE(menu.IsItemChecked(1));
  EXPECT_FALSE(menu.IsItemChecked(2));
  // An index with no item still clears every mark, so -1 leaves nothing checked.
  menu.CheckItemAlone(-1);
  EXPECT_FALSE(menu.IsItemChecked(1));
  EXPECT_FALSE(menu.IsItemChecked(-1));
}

TEST(PopupMenu, LookupsOutsideTheItems) {
  IPopupMenu menu;
  for (const char* text : {"a", "b", "c"}) menu.AddItem(text);
  EXPECT_EQ(menu.GetItem(3), nullptr);
  EXPECT_EQ(menu.GetItem(-1), nullptr);
  EXPECT_STREQ(menu.GetItemText(3), "");
  // A null item pointer is refused, and null comes back.
  EXPECT_EQ(menu.AddItem(static_cast<IPopupMenuItem*>(nullptr)), nullptr);
  menu.AddItem(static_cast<const char*>(nullptr));
  EXPECT_STREQ(menu.GetItemText(3), "");
}

TEST(PopupMenu, TheChosenItemRunsItsActionAndNoOtherDoes) {
  std::vector<std::string> ran;
  IPopupMenu menu;
  menu.AddItem("a", [&ran] { ran.push_back("a"); });
  menu.AddSeparator();
  menu.AddItem(
      "off", [&ran] { ran.push_back("off"); }, IPopupMenuItem::kDisabled);
  menu.AddItem("plain");
  menu.AddItem("b", [&ran] { ran.push_back("b"); });
  EXPECT_TRUE(menu.GetItem(0)->HasAction());
  EXPECT_FALSE(menu.GetItem(3)->HasAction());
  EXPECT_FALSE(menu.GetItem(2)->GetEnabled());
  const struct {
    int chosen;
    const char* runs;  // null: nothing
  } kCases[] = {{-1, nullptr}, {0, "a"}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, "b"}, {5, nullptr}};
  for (const auto& c : kCases) {
    ran.clear();
    menu.SetChosenItemIdx(c.chosen);
    // RunChosenItem returns true exactly when an action ran.
    EXPECT_EQ(menu.RunChosenItem(), c.runs != nullptr) << c.chosen;
    EXPECT_EQ(ran, c.runs ? std::vector<std::string>{c.runs} : std::vector<std::string>{}) << c.chosen;
  }
}

// An action may empty the very menu that holds it (the owner rebuilds it):
// what runs is a copy, so its captures outlive the item.
TEST(PopupMenu, AnActionMayEmptyItsOwnMenu) {
  auto menu = std::make_unique<IPopupMenu>();
  std::string seen;
  const std::string word = "kept";
  menu->AddItem("rebuild", [&menu, &seen, word] {
    menu = std::make_unique<IPopupMenu>();
    seen = word;
  });
  menu->SetChosenItemIdx(0);
  // This raw pointer is taken before the call because the action replaces menu, which destroys the
  // old menu and its item while RunChosenItem is still running.
  const IPopupMenu* chosen = menu.get();
  EXPECT_TRUE(chosen->RunChosenItem());
  EXPECT_EQ(seen, "kept");
  // An empty menu here shows the replacement happened during the call.
  EXPECT_EQ(menu->GetNItems(), 0);
}
