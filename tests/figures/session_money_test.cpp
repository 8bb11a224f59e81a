// The sessions' money behind the balances and the balance series: summed in
// one pass over the table, it must equal, to the last bit, what the grouping
// statements give (their order of addition moves figures by a cent), also
// for a log holding values of forms the pass does not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "figures/session_money.hpp"
#include "store/db.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

namespace {

using Key = std::pair<std::optional<std::string>, std::optional<std::string>>;

enum class Grouping { Wallet, Day, DayAndWallet };

// What the grouping statement gives, in its order: its keys as the figures
// read them (a wallet or none; a day's text) and its sums.
std::vector<std::pair<Key, std::vector<double>>> grouped(Connection& conn, const std::string& sql, Grouping grouping,
                                                       const std::optional<std::string>& as_of = std::nullopt) {
  Statement rows = conn.prepare(sql);
  if (as_of) rows.bind(1, *as_of);
  std::vector<std::pair<Key, std::vector<double>>> out;
  while (rows.step()) {
    Key key{grouping == Grouping::Wallet ? rows.opt_text(0) : rows.text(0),
            grouping == Grouping::DayAndWallet ? rows.opt_text(1) : std::nullopt};
    std::vector<double> sums;
    for (int col = grouping == Grouping::DayAndWallet ? 2 : 1; col < rows.column_count(); ++col)
      sums.push_back(rows.real(col));
    out.push_back({key, sums});
  }
  return out;
}

std::vector<std::pair<Key, std::vector<double>>> by_wallet(Connection& conn, const std::optional<std::string>& as_of) {
  std::vector<std::pair<Key, std::vector<double>>> out;
  for (const WalletMoney& money : session_money_by_wallet(conn, as_of))
    out.push_back({{money.wallet, std::nullopt}, {money.profit, money.expenses}});
  return out;
}

std::vector<std::pair<Key, std::vector<double>>> by_day(Connection& conn, bool by_wallet) {
  std::vector<std::pair<Key, std::vector<double>>> out;
  for (const DayMoney& money : session_money_by_day(conn, by_wallet))
    out.push_back({{money.date, money.wallet}, {money.change}});
  return out;
}

const char* const BY_WALLET =
    "SELECT wallet, TOTAL(cash_out - buy_in), TOTAL(expenses) FROM sessions WHERE deleted=0 GROUP BY wallet";
const char* const BY_WALLET_AS_OF =
    "SELECT wallet, TOTAL(cash_out - buy_in), TOTAL(expenses) FROM sessions WHERE deleted=0 AND date<=? "
    "GROUP BY wallet";
const char* const BY_DAY = "SELECT date, TOTAL(cash_out - buy_in) - TOTAL(expenses) FROM sessions WHERE deleted=0 GROUP BY date";
const char* const BY_DAY_AND_WALLET =
    "SELECT date, wallet, TOTAL(cash_out - buy_in) - TOTAL(expenses) FROM sessions WHERE deleted=0 GROUP BY date, wallet";

// The statements' results beside the pass's, as the pass reads the log.
void expect_the_statements_sums(Connection& conn) {
  EXPECT_EQ(by_wallet(conn, std::nullopt), grouped(conn, BY_WALLET, Grouping::Wallet));
  EXPECT_EQ(by_wallet(conn, "2019-06-30"), grouped(conn, BY_WALLET_AS_OF, Grouping::Wallet, "2019-06-30"));
  EXPECT_EQ(by_day(conn, false), grouped(conn, BY_DAY, Grouping::Day));
  EXPECT_EQ(by_day(conn, true), grouped(conn, BY_DAY_AND_WALLET, Grouping::DayAndWallet));
}

// Sessions whose sums depend on the order they are added in: amounts of
// very different sizes with long binary fractions, dates in no order of id,
// wallets and no wallet, expenses or none, some deleted.
void fill_order_sensitive(const std::string& db_file) {
  Connection conn(db_file);
  Statement insert = conn.prepare(
      "INSERT INTO sessions(type, buy_in, cash_out, date, expenses, wallet, deleted, uuid, updated_at) "
      "VALUES('Cash', ?, ?, ?, ?, ?, ?, ?, '2024-01-01T00:00:00.000Z')");
  std::mt19937 rng(5);
  const char* wallets[] = {"w-a", "w-b", "W-c", "w-a "};
  const double sizes[] = {0.1, 0.07, 3.3, 1e9 + 0.01, 12345.67, 0.3};
  for (int i = 0; i < 4000; ++i) {
    char date[11];
    std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 15 + static_cast<int>(rng() % 8),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 3));
    insert.reset();
    insert.bind(1, sizes[rng() % 6] * (1 + rng() % 90)).bind(2, sizes[rng() % 6] * (rng() % 90)).bind(3, date);
    if (rng() % 3 == 0) insert.bind(4, sizes[rng() % 6] * (1 + rng() % 9));
    if (rng() % 5) insert.bind(5, wallets[rng() % 4]);
    insert.bind(6, rng() % 20 == 0 ? 1 : 0).bind(7, "s-" + std::to_string(i)).run();
  }
  conn.commit();
}

TEST(SessionMoney, SumsAreTheGroupingStatementsToTheLastBit) {
  LocalDevice d;
  fill_order_sensitive(d.db_file);
  Connection conn(d.db_file);
  // The fixture tells the orders apart: added in id order, some wallet's
  // profit differs from the statement's.
  std::map<std::optional<std::string>, double> in_id_order;
  Statement rows = conn.prepare("SELECT wallet, cash_out - buy_in FROM sessions WHERE deleted=0 ORDER BY id");
  while (rows.step()) in_id_order[rows.opt_text(0)] += rows.real(1);
  int differing = 0;
  for (const auto& [key, sums] : grouped(conn, BY_WALLET, Grouping::Wallet)) differing += in_id_order[key.first] != sums[0];
  ASSERT_GT(differing, 0) << "the fixture no longer depends on the order of addition";

  expect_the_statements_sums(conn);
}

// Values an earlier version or a hand edit may have left: a date that is a
// number or a blob, a wallet that is a number, expenses or an amount as text. The figures stay the statements'.
TEST(SessionMoney, ALogWithValuesOfOtherFormsIsSummedAsTheStatementsSumIt) {
  const char* const odd[] = {
      "UPDATE sessions SET date=20190101 WHERE id=7",
      "UPDATE sessions SET date=x'3230' WHERE id=8",
      "UPDATE sessions SET wallet=42 WHERE id=9",
      "UPDATE sessions SET expenses='a few' WHERE id=10",
      "UPDATE sessions SET cash_out='lots' WHERE id=11",
  };
  for (const char* change : odd) {
    SCOPED_TRACE(change);
    LocalDevice d;
    fill_order_sensitive(d.db_file);
    Connection conn(d.db_file);
    conn.exec(change);
    conn.commit();
    expect_the_statements_sums(conn);
  }
}

// The answers for the whole log are kept between reads; whatever changes the
// file afterwards must show in the next read, as the statements give it:
// another connection's commit, the reader's own open transaction, another
// log put in the file's place.
TEST(SessionMoney, KeptAnswersFollowEveryChangeOfTheFile) {
  const char* const changes[] = {
      "UPDATE sessions SET cash_out = cash_out + 0.01 WHERE id=17",
      "UPDATE sessions SET deleted=1 WHERE id=18",
      "UPDATE sessions SET wallet='w-b' WHERE id=19",
      "UPDATE sessions SET date='2031-01-01' WHERE id=20",
      "INSERT INTO sessions(type, buy_in, cash_out, date, wallet, deleted, uuid) "
      "VALUES('Cash', 1, 2, '2016-02-02', 'w-new', 0, 'added')",
      "UPDATE sessions SET date=20190101 WHERE id=21",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    LocalDevice d;
    fill_order_sensitive(d.db_file);
    Connection reader(d.db_file);
    expect_the_statements_sums(reader);
    const auto before = std::make_pair(by_wallet(reader, std::nullopt), by_day(reader, true));
    {
      Connection writer(d.db_file);
      writer.exec(change);
      writer.commit();
    }
    expect_the_statements_sums(reader);
    EXPECT_NE(std::make_pair(by_wallet(reader, std::nullopt), by_day(reader, true)), before)
        << "the change moves no figure";
  }

  LocalDevice d;
  fill_order_sensitive(d.db_file);
  Connection conn(d.db_file);
  expect_the_statements_sums(conn);
  conn.exec("UPDATE sessions SET buy_in = buy_in + 7 WHERE id=30");  // left open
  expect_the_statements_sums(conn);
  conn.rollback();
  expect_the_statements_sums(conn);

  // Another log moved into the file's place.
  LocalDevice other;
  fill_order_sensitive(other.db_file);
  {
    Connection edit(other.db_file);
    edit.exec("UPDATE sessions SET cash_out = cash_out * 2 WHERE id % 7 = 0");
    edit.commit();
  }
  const auto kept = by_wallet(conn, std::nullopt);
  std::filesystem::rename(other.db_file, d.db_file);
  Connection replaced(d.db_file);
  expect_the_statements_sums(replaced);
  EXPECT_NE(by_wallet(replaced, std::nullopt), kept);
}

// By hand: wallet w-a holds 100 -> 250 with 10 of expenses and 50 -> 20;
// a session of 30 -> 100 on 2024-05-02 names no wallet; a deleted one counts nowhere.
TEST(SessionMoney, SmallLogByHand) {
  LocalDevice d;
  {
    Connection conn(d.db_file);
    conn.exec(
        "INSERT INTO sessions(type, buy_in, cash_out, date, expenses, wallet, deleted, uuid) VALUES"
        "('Cash', 100, 250, '2024-05-01', 10, 'w-a', 0, 's1'), ('Cash', 50, 20, '2024-05-02', NULL, 'w-a', 0, 's2'),"
        "('Cash', 30, 100, '2024-05-02', NULL, NULL, 0, 's3'), ('Cash', 5, 900, '2024-05-01', NULL, 'w-a', 1, 's4')");
    conn.commit();
  }
  Connection conn(d.db_file);
  std::vector<WalletMoney> wallets = session_money_by_wallet(conn, std::nullopt);
  ASSERT_EQ(wallets.size(), 2u);
  EXPECT_EQ(wallets[0].wallet, std::nullopt);
  EXPECT_EQ(wallets[0].profit, 70);
  EXPECT_EQ(wallets[0].expenses, 0);
  EXPECT_EQ(wallets[1].wallet, "w-a");
  EXPECT_EQ(wallets[1].profit, 150 - 30);
  EXPECT_EQ(wallets[1].expenses, 10);
  std::vector<WalletMoney> first_day = session_money_by_wallet(conn, "2024-05-01");
  ASSERT_EQ(first_day.size(), 1u);
  EXPECT_EQ(first_day[0].profit, 150);

  std::vector<DayMoney> days = session_money_by_day(conn, false);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].date, "2024-05-01");
  EXPECT_EQ(days[0].change, 150 - 10);
  EXPECT_EQ(days[1].change, -30 + 70);
  std::vector<DayMoney> day_wallets = session_money_by_day(conn, true);
  ASSERT_EQ(day_wallets.size(), 3u);
  EXPECT_EQ(day_wallets[1].date, "2024-05-02");
  EXPECT_EQ(day_wallets[1].wallet, std::nullopt);
  EXPECT_EQ(day_wallets[1].change, 70);
  EXPECT_EQ(day_wallets[2].wallet, "w-a");
  EXPECT_EQ(day_wallets[2].change, -30);
}

}  // namespace
