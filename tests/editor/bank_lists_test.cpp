// The bank lists' texts when the lower list's source changes: the long-name
// rule, which lists each source rewrites, and entries that always fit.
#include <string>
#include <vector>

#include "KIT/IModule/IParam.h"
#include "src/PatchLibrarian.h"
#include "tests/editor/editor_fixture.h"

namespace {

class BankListsTest : public EditorFixture {
 protected:
  std::vector<std::string> texts(int paramIndex) const {
    std::vector<std::string> out;
    const IParam* param = Plug()->GetParam(paramIndex);
    for (int i = 0; i < param->GetNDisplayTexts(); ++i) out.push_back(param->GetDisplayTextAtIdx(i));
    return out;
  }
  // Points the library's file banks at these names (the loaded banks keep
  // their patches; only the names matter here).
  void nameBanks(const std::vector<std::string>& names) {
    const std::vector<PatchFile*>& banks = inside(Plug()).patchLibrarian->fileBanks;
    ASSERT_EQ(banks.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) banks[i]->fileName = names[i];
  }
};

// Names too long for an entry keep their own characters and their ends, so
// that two of one beginning stay apart; a name that fits stays whole.
TEST_F(BankListsTest, LongNamesAreShortenedFromTheirOwnCharactersKeepingTheirEnds) {
  for (int i = 0; i < 5; ++i) WriteBank("bank" + std::to_string(i) + ".syx", 99, i);
  Open();
  const std::string backup = "Strings and pads from the old studio computer backup ";
  nameBanks({std::string(51, 'x') + ".SYX",  // 55 characters: unchanged
             backup + "one.syx", "short.syx", backup + "two.syx", std::string(60, 'N')});
  Plug()->patchTypeChanged(0, 0, false);

  const std::vector<std::string> expected = {
      std::string(51, 'x') + ".SYX",
      "Strings and pads from ...studio computer backup one.syx",
      "short.syx",
      "Strings and pads from ...studio computer backup two.syx",
      std::string(20, 'N') + "..." + std::string(32, 'N'),
  };
  for (int list :
       {kPatchSelectionListUpper, kPatchSelectionListLower, kCurrentOpenPatchBankL, kCurrentOpenPatchBankR}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(texts(list), expected);
  }
}

TEST_F(BankListsTest, CategoryAndSearchSourcesLeaveTheUpperListsAlone) {
  WriteBank("first.syx", 99, 1);
  WriteBank("second.syx", 99, 2);
  Open();
  const std::vector<std::string> upper = texts(kPatchSelectionListUpper);
  const std::vector<std::string> left = texts(kCurrentOpenPatchBankL);
  ASSERT_EQ(upper.size(), 2u);

  Plug()->patchTypeChanged(0, 1, false);
  EXPECT_EQ(texts(kPatchSelectionListUpper), upper);
  EXPECT_EQ(texts(kCurrentOpenPatchBankL), left);
  std::vector<std::string> categories;
  for (PatchFile* bank : inside(Plug()).patchLibrarian->categoryBanks) categories.push_back(bank->fileName);
  EXPECT_EQ(texts(kCurrentOpenPatchBankR), categories);

  // No search banks: the right-hand list is emptied and reset.
  inside(Plug()).patchLibrarian->searchBanks.clear();
  Plug()->patchTypeChanged(0, 4, false);
  EXPECT_TRUE(texts(kCurrentOpenPatchBankR).empty());
  EXPECT_EQ(Plug()->GetParam(kCurrentOpenPatchBankR)->Value(), 0.0);
  EXPECT_EQ(texts(kPatchSelectionListUpper), upper);

  // Another type changes no list, but still resets both selected banks.
  inside(Plug()).patchLibrarian->upperBankIndex = 1;
  Plug()->patchTypeChanged(0, 2, false);
  EXPECT_EQ(inside(Plug()).patchLibrarian->upperBankIndex, 0);
  EXPECT_EQ(texts(kPatchSelectionListUpper), upper);
}

TEST_F(BankListsTest, AReloadReadsTheLibraryAgain) {
  WriteBank("first.syx", 99, 1);
  Open();
  WriteBank("added later.syx", 99, 2);
  Plug()->patchTypeChanged(0, 0, true);
  EXPECT_EQ(texts(kPatchSelectionListUpper).size(), 2u);
}

}  // namespace
