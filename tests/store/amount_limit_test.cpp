// Every amount a record holds is read within a trillion either way, whichever
// way it comes in: the page's writes, a pulled session or ledger entry (the
// pull runs the same reading rules). The bound itself is taken, decimals kept.
#include <gtest/gtest.h>

#include "base/errors.hpp"
#include "base/result.hpp"
#include "store/ledger.hpp"
#include "store/records.hpp"
#include "sync/pulled_ledger_row.hpp"
#include "sync/pulled_session_row.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;

namespace {

Json session_with(const char* member, double value) {
  Json fields{{"type", "Cash"}, {"buy_in", 100}, {"cash_out", 150}, {"date", "2024-03-01"}};
  fields[member] = value;
  return fields;
}

std::string refusal(const char* label) {
  return std::string(label) + " must lie between -1,000,000,000,000 and 1,000,000,000,000.";
}

}  // namespace

TEST(AmountLimit, EverySessionAmountAndTheHours) {
  const std::pair<const char*, const char*> members[] = {
      {"buy_in", "Buy-in"},       {"cash_out", "Cash-out"}, {"hours", "Hours"},       {"big_blind", "Big blind"},
      {"expenses", "Expenses"},   {"small_blind", "Small blind"}, {"straddle", "Straddle"}, {"bounties", "Bounties"},
  };
  varnio::testing::LocalDevice d;
  for (const auto& [member, label] : members) {
    SCOPED_TRACE(member);
    // At the bound: taken (bounties may not exceed the cash-out, blinds keep their order).
    Json at_bound = session_with(member, 1e12);
    at_bound["cash_out"] = 1e12;
    if (std::string(member) == "small_blind") at_bound.erase("big_blind");
    EXPECT_NO_THROW(record_values(at_bound));
    Json beyond = session_with(member, 1.5e12);
    if (std::string(member) == "bounties") beyond["cash_out"] = 1e12;  // the cash-out's own bound is not the one met
    try {
      record_values(beyond);
      ADD_FAILURE() << "taken";
    } catch (const ValidationError& e) {
      EXPECT_EQ(e.what(), refusal(label));
    }
    EXPECT_EQ(d.call("add_session", Json::array({session_with(member, 1e308)})),
              error_result(refusal(label), member, error_code::OUT_OF_RANGE));
    Json pulled = session_with(member, 1e308);
    pulled.update(Json{{"uuid", "u1"}, {"updated_at", "2024-03-01T00:00:00.000Z"}, {"deleted", false}});
    EXPECT_EQ(pulled_row_problem(pulled), refusal(label));
  }
  EXPECT_EQ(record_values(session_with("cash_out", 0.12345678)).cash_out, 0.12345678) << "decimals are kept";
}

TEST(AmountLimit, LedgerEntries) {
  Json entry{{"kind", "deposit"}, {"amount", 1e12}, {"date", "2024-03-01"}, {"wallet", "w1"}};
  EXPECT_EQ(ledger_entry_values(entry).amount, 1e12);
  Json adjustment{{"kind", "adjustment"}, {"amount", -1e12}, {"date", "2024-03-01"}, {"wallet", "w1"}, {"note", "x"}};
  EXPECT_EQ(ledger_entry_values(adjustment).amount, -1e12);
  entry["amount"] = 1e308;
  EXPECT_THROW(ledger_entry_values(entry), ValidationError);
  entry.update(Json{{"uuid", "e1"}, {"updated_at", "2024-03-01T00:00:00.000Z"}, {"deleted", false}});
  EXPECT_EQ(pulled_ledger_entry_problem(entry), refusal("Amount"));
}
