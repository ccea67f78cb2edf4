// The youriki list and the rank menu of one ally: the rows and their states, the cursor, buying
// several ranks at once, the reset and its refusal, and what the saved game keeps.
#include <gtest/gtest.h>

#include "camp/allies/barn_fixture.h"
#include "camp/allies/youriki.h"
#include "data/info/skill_records.h"
#include "data/progress/youriki.h"
#include "data/progress/progress_fixture.h"

namespace barn_test {
namespace {

using list_test::Text;
using tovrane::camp::youriki_menu_t;

// The youriki, build-up and youkon lists' commands.
class allies_commands_t : public command_test::fake_commands_t {
 public:
  // Command 61 opens the youriki list, and 43 is the back entry whose label is L43.
  allies_commands_t() { commands = {{54, true}, {61, true}, {56, true}, {43, true}}; }
  std::shared_ptr<tovrane::camp::money_viewer_t> make_amount_panel(tovrane::camp::system_t& system) override {
    return tovrane::camp::make_dynamic_youkon_viewer(system);
  }
};

// Three ranks needing 10, 30 and 20 youriki and costing 100, 200 and 400; the fox learns Fire,
// Heal and Surge at ranks 1-3.
class YourikiTest : public BarnTest {
 protected:
  // The base set-up comes first, since this one adds to its texts and tables. Ids 186 to 191 are
  // patterns whose %s takes a name: the ally's in "%s is reset", the skill's in "Buy %s".
  void SetUp() override {
    BarnTest::SetUp();
    general_texts_.insert(general_texts_.end(),
                          {{61, {"Youriki"}},      {62, {"Reset"}},        {163, {"Youriki points"}},
                           {164, {"N164"}},        {165, {"N165"}},        {186, {"Reset %s?"}},
                           {187, {"%s is reset"}}, {188, {"N188"}},        {189, {"Buy %s"}},
                           {190, {"Barred %s"}},   {191, {"Got %s"}}});
    // Writes the text file again and drops the loaded texts. Entries added to general_texts_ later
    // need another call.
    WriteCommandTexts();
    Ranks(3);
    // Only the fox gets a record, with one skill for each of ranks 1 to 3. The bear has none,
    // which the test of a menu without rank rows relies on.
    WriteTable("btMaster",
               {progress_test::LearningMaster(kFox, {{skill_test::kFire, 32767, 1},
                                                     {skill_test::kHeal, 32767, 2},
                                                     {skill_test::kSurge, 32767, 3}})},
               128);
    // Drops the table already loaded, so that the next read takes the file just written.
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
  }
  void Ranks(const std::int32_t ranks) const {
    // Id 198 holds the number of ranks. From 199 on, each rank has a pair of points and cost: 199
    // and 200 give rank 1 its 10 and 100, 203 and 204 give rank 3 its 20 and 400. The pairs are
    // written whatever the count is.
    WriteConfig({{187, 999}, {188, 50}, {189, 10}, {197, 0}, {198, ranks}, {199, 10}, {200, 100}, {201, 30},
                 {202, 200}, {203, 20}, {204, 400}});
  }
  // Sets the fox's points and rank directly in the data, past the menus, so it can also be called
  // while a list is open.
  static void Stock(const std::int32_t rank, const std::int32_t youriki) {
    tovrane::data::set_valet_youriki(kFox, tovrane::data::valet_youriki(kFox), youriki);
    tovrane::data::set_valet_youriki_rank(kFox, rank);
  }
  void OpenYourikiList() {
    commands_ = StartCommands(std::make_shared<allies_commands_t>());
    ASSERT_NE(commands_, nullptr);
    ASSERT_NE(OpenFromCommands(*commands_, 61), nullptr);
    // Drops the sounds of opening the list, so that a test sees only those of its own steps, such
    // as the single se001 for deciding the fox's row.
    sounds_.effects.clear();
  }
  // The fox's rank menu.
  std::shared_ptr<youriki_menu_t> OpenRanks() {
    OpenYourikiList();
    Decide(1);
    return Newest<youriki_menu_t>();
  }
  // The row the widget puts its cursor on when it is laid out.
  static std::int32_t CursorRow(youriki_menu_t& menu) { return menu.widget->pending_row; }
  // Decides the rank row of `rank`.
  void ChooseRank(youriki_menu_t& menu, const std::int32_t rank) {
    state_ = InputState();
    // The row's payload is the whole skill record and not an integer, so Choose cannot stand in
    // for this. A rank that is not listed matches nothing and sends no input.
    for (const youriki_menu_t::skill_t& skill : menu.skills) {
      if (skill.rank == rank) menu.input(nullptr, any::CAny(skill), state_, false);
    }
  }
};

TEST_F(YourikiTest, TheListShowsEachAllysPoints) {
  Stock(0, 25);
  OpenYourikiList();
  EXPECT_EQ(Text(list_->widget->title()), u"Youriki");
  EXPECT_EQ(Text(list_->widget->title_caption()), u"Youriki points");
  const std::vector<list_test::shown_row_t> rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1].text, u"Fox");
  EXPECT_EQ(rows[1].count, u"25");
  const auto* fox = RowAt<youriki_menu_t::data_t>(1);
  ASSERT_NE(fox, nullptr);
  EXPECT_EQ(fox->text_colour(true), 0xffffffffu) << "rank 0 with the points for rank 1";
  EXPECT_EQ(fox->text_colour(false), 0xff808080u);
  // The row is not built again: text_colour works from the current data, so the same pointer
  // answers for each new stock. Rank 1 needs 10 points, which 25 covers and 5 does not.
  Stock(0, 5);
  EXPECT_EQ(fox->text_colour(true), 0xff808080u) << "too few points for rank 1";
  Stock(3, 30);
  EXPECT_EQ(fox->text_colour(true), 0xffffff00u) << "at the limit";
}

TEST_F(YourikiTest, AValetWithoutRankEntriesGetsResetAndBackWithTheCursorOnBack) {
  OpenYourikiList();
  Decide(0);  // the bear has no master record
  const auto ranks = Newest<youriki_menu_t>();
  ASSERT_NE(ranks, nullptr);
  EXPECT_EQ(RowTexts(*ranks), (std::vector<std::u16string>{u"Reset", u"L43"}));
  // The reset row carries 188, which is also the id of the text N188 that the refusal shows.
  EXPECT_EQ(Payloads(*ranks), (std::vector<std::int64_t>{188, 43}));
  // Row 1 is the back entry: with no rank to buy, the cursor does not start on the reset.
  EXPECT_EQ(CursorRow(*ranks), 1);
}

TEST_F(YourikiTest, ResetAtRankZeroIsGreyAndAnswersTheNotice) {
  // The 30 points make no difference: at rank 0 there is nothing to reset.
  Stock(0, 30);
  const auto ranks = OpenRanks();
  ASSERT_NE(ranks, nullptr);
  sounds_.effects.clear();
  const std::size_t before = Notices().size();
  Choose(*ranks, youriki_menu_t::kResetRefused);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N188"}));
}

TEST_F(YourikiTest, ReachedRowsAreMarkedAndTheCursorStartsOnTheLastBuyableRow) {
  Stock(1, 30);
  Money(1000);
  const auto ranks = OpenRanks();
  ASSERT_NE(ranks, nullptr);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  EXPECT_EQ(RowTexts(*ranks),
            (std::vector<std::u16string>{u"Got Fire", u"Buy Heal", u"Buy Surge", u"Reset", u"L43"}));
  ASSERT_EQ(ranks->skills.size(), 3u);
  EXPECT_EQ(ranks->skills[0].state, 2);
  EXPECT_EQ(ranks->skills[0].cost, 100) << "a reached rank shows the cost from rank 0";
  // From rank 1, reaching rank 3 costs both steps, 200 + 400.
  EXPECT_EQ(ranks->skills[2].cost, 600);
  // The points are the rank's own figure and not a sum: rank 3 needs 20, although rank 2 needs 30.
  EXPECT_EQ(ranks->skills[2].points_needed, 20);
  // Both Heal and Surge can be bought with 30 points and 1000 money, and the cursor takes the
  // later one, row 2.
  EXPECT_EQ(CursorRow(*ranks), 2);
}

TEST_F(YourikiTest, RowStatesTellWhatIsMissing) {
  // Each open rank lacks one thing. Rank 2 costs 200 of the 300 money but needs 30 points against
  // 25; rank 3 needs only 20 points but costs 600.
  Stock(1, 25);
  Money(300);
  const auto ranks = OpenRanks();
  ASSERT_NE(ranks, nullptr);
  ASSERT_EQ(ranks->skills.size(), 3u);
  EXPECT_EQ(ranks->skills[1].state, 3) << "rank 2 needs 30 points";
  EXPECT_EQ(ranks->skills[2].state, 4) << "ranks 2 and 3 cost 600";
  sounds_.effects.clear();
  const std::size_t before = Notices().size();
  ChooseRank(*ranks, 2);
  ChooseRank(*ranks, 3);
  ChooseRank(*ranks, 1);
  // The notices follow the order of the choices: too few points for rank 2, too little money for
  // rank 3, and rank 1 already reached.
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N165", u"Short", u"N164"}));
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003", u"se003", u"se003"}));
}

TEST_F(YourikiTest, BuyingTwoRanksAtOnceCostsBothStepsAndSurvivesTheSave) {
  Stock(1, 30);
  Money(1000);
  const auto ranks = OpenRanks();
  ASSERT_NE(ranks, nullptr);
  ChooseRank(*ranks, 3);
  EXPECT_EQ(tovrane::data::valet_youriki_rank(kFox), 3);
  // 1000 less 200 for rank 2 and 400 for rank 3, paid in one purchase.
  EXPECT_EQ(Money(), 400);
  EXPECT_EQ(ranks->holder_list(), nullptr) << "the rank menu closed";
  SaveAndReload();
  EXPECT_EQ(tovrane::data::valet_youriki_rank(kFox), 3);
}

TEST_F(YourikiTest, TheResetSetsRankZeroAndClosesAfterTheNotice) {
  Stock(2, 30);
  const auto ranks = OpenRanks();
  ASSERT_NE(ranks, nullptr);
  // From rank 2 the reset entry asks first, so the rank is checked only after the yes. At rank 0
  // the refused payload is used instead.
  Choose(*ranks, youriki_menu_t::kReset);
  Answer(true);
  EXPECT_EQ(tovrane::data::valet_youriki_rank(kFox), 0);
  EXPECT_NE(std::find(Effects().begin(), Effects().end(), u"ef098"), Effects().end());
  ASSERT_FALSE(Notices().empty());
  EXPECT_EQ(Notices().back(), u"Fox is reset");
}

TEST_F(YourikiTest, WithoutTheRankCountNoRowIsListed) {
  // Sets only the count to 0; the fox's three skills and the prices stay in the tables. The count
  // alone therefore decides that no rank is listed. It has to be set before the menu opens and
  // builds its rows.
  Ranks(0);
  Stock(0, 30);
  const auto ranks = OpenRanks();
  ASSERT_NE(ranks, nullptr);
  EXPECT_TRUE(ranks->skills.empty());
  EXPECT_EQ(RowTexts(*ranks), (std::vector<std::u16string>{u"Reset", u"L43"}));
}

}  // namespace
}  // namespace barn_test
