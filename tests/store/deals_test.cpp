// Deals and deal entries: their reading rules as tables of cases (what is
// stored, or the field and code refused), and the operations the page calls
// (add, update, the paged entries of a deal, the deletion of a deal with its
// entries, the wallets and deals an entry may name, the nudges).
#include <gtest/gtest.h>

#include <string>

#include "base/errors.hpp"
#include "store/deals.hpp"
#include "tests/support/local_device.hpp"
#include "tests/support/wallet_calls.hpp"

using namespace varnio;
using namespace varnio::testing;

namespace {

// What a ValidationError said, copied into strings that outlive the exception.
struct Refused {
  std::string field, code, message;
};

// Runs a reading function on the fields and returns its refusal, or nullopt when they were
// accepted. Only ValidationError is caught; an exception of another type leaves here and fails the
// test. The values read are dropped, so a test that needs them calls the reader again.
template <class Read>
std::optional<Refused> refusal_of(Read read, const Json& fields) {
  try {
    read(fields);
  } catch (const ValidationError& e) {
    return Refused{e.field(), e.code(), e.what()};
  }
  return std::nullopt;
}

// Returns a copy of base with the given members added or replaced. A null in changes is stored as
// a null member and removes nothing, which is how the cases tell a term given as null from one
// left out.
Json with(Json base, const Json& changes) {
  for (const auto& [key, value] : changes.items()) base[key] = value;
  return base;
}

// The least each kind of deal is accepted with, for the cases to vary. Backing can't do without
// its cut nor a swap without its percentage, while a sale needs no term, as its markup has a
// default.
const Json SALE{{"name", "Anna"}, {"kind", "sale"}};
const Json BACKING{{"name", "Stable"}, {"kind", "backing"}, {"cut", 50}};
const Json SWAP{{"name", "Ben"}, {"kind", "swap"}, {"swap_percent", 5}};

TEST(DealReadingRules, StoredTermsAndDefaults) {
  struct Case {
    const char* what;
    Json fields;
    Json stored;  // the members of the deal object that the case is about
  };
  // Terms that don't belong to the deal's kind come out as null. Giving one as null or "" is
  // accepted as not given, while a real value for it is a conflict, as the refusal table shows.
  const Case cases[] = {
      {"a sale's markup defaults to 1", SALE, {{"markup", 1.0}, {"share", nullptr}, {"makeup", nullptr}}},
      {"a sale's markup as typed", with(SALE, {{"markup", "1.2"}}), {{"markup", 1.2}}},
      {"backing defaults to 100 % without makeup", BACKING,
       {{"share", 100.0}, {"cut", 50.0}, {"makeup", 0}, {"markup", nullptr}, {"swap_percent", nullptr}}},
      {"backing with makeup, half covered", with(BACKING, {{"share", 50}, {"makeup", 1}, {"cut", 0}}),
       {{"share", 50.0}, {"cut", 0.0}, {"makeup", 1}}},
      {"a swap", SWAP, {{"swap_percent", 5.0}, {"markup", nullptr}, {"cut", nullptr}}},
      {"trimmed name, 60 characters", with(SALE, {{"name", "  " + std::string(60, 'n') + " "}}),
       {{"name", std::string(60, 'n')}}},
      {"dates, one day long", with(SALE, {{"start_date", "2027-01-05"}, {"end_date", "2027-01-05"}}),
       {{"start_date", "2027-01-05"}, {"end_date", "2027-01-05"}}},
      {"a blank note is none", with(SALE, {{"note", "  "}}), {{"note", nullptr}}},
      {"archived as a flag", with(SALE, {{"archived", true}}), {{"archived", 1}}},
      {"terms of another kind given as null", with(SALE, {{"cut", nullptr}, {"share", ""}}), {{"cut", nullptr}}},
  };
  for (const Case& c : cases) {
    // Goes through both steps, reading the fields and turning the values back into the object the
    // page gets, so a term lost in either one shows up here.
    Json object = deal_object("u", deal_values(c.fields));
    for (const auto& [member, value] : c.stored.items()) EXPECT_EQ(object[member], value) << c.what << ": " << member;
  }
}

TEST(DealReadingRules, RefusalsNameTheFieldAndACode) {
  struct Case {
    Json fields;
    const char* field;
    const char* code;
  };
  // Many cases sit just past a limit: 61 characters where 60 are taken, a markup of 0.99 where 1
  // is the default, a share of 100.5. Makeup is a flag, so 0.5 is refused as not whole and 2 as
  // out of range. When the dates are the wrong way round, the end date is the one blamed.
  const Case cases[] = {
      {Json{{"kind", "sale"}}, "name", error_code::REQUIRED},
      {with(SALE, {{"name", std::string(61, 'n')}}), "name", error_code::TOO_LONG},
      {with(SALE, {{"kind", "loan"}}), "kind", error_code::CONFLICT},
      {Json{{"name", "Anna"}}, "kind", error_code::REQUIRED},
      {with(SALE, {{"markup", 0.99}}), "markup", error_code::BELOW_MIN},
      {with(SALE, {{"markup", "much"}}), "markup", error_code::NOT_A_NUMBER},
      {with(SALE, {{"cut", 50}}), "cut", error_code::CONFLICT},
      {with(SWAP, {{"markup", 1.1}}), "markup", error_code::CONFLICT},
      {with(BACKING, {{"swap_percent", 10}}), "swap_percent", error_code::CONFLICT},
      {with(BACKING, {{"share", 0}}), "share", error_code::BELOW_MIN},
      {with(BACKING, {{"share", 100.5}}), "share", error_code::OUT_OF_RANGE},
      {with(BACKING, {{"cut", -1}}), "cut", error_code::BELOW_MIN},
      {with(BACKING, {{"cut", 101}}), "cut", error_code::OUT_OF_RANGE},
      {Json{{"name", "Stable"}, {"kind", "backing"}}, "cut", error_code::REQUIRED},
      {with(BACKING, {{"makeup", 2}}), "makeup", error_code::OUT_OF_RANGE},
      {with(BACKING, {{"makeup", 0.5}}), "makeup", error_code::NOT_WHOLE},
      {Json{{"name", "Ben"}, {"kind", "swap"}}, "swap_percent", error_code::REQUIRED},
      {with(SWAP, {{"swap_percent", 0}}), "swap_percent", error_code::BELOW_MIN},
      {with(SALE, {{"start_date", "2027-02-30"}}), "start_date", error_code::BAD_DATE},
      {with(SALE, {{"end_date", "2027-1-05"}}), "end_date", error_code::BAD_DATE},
      {with(SALE, {{"start_date", "2027-01-06"}, {"end_date", "2027-01-05"}}), "end_date", error_code::CONFLICT},
      {with(SALE, {{"note", std::string(1001, 'x')}}), "note", error_code::TOO_LONG},
      {with(SALE, {{"archived", 2}}), "archived", error_code::OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    std::optional<Refused> refused = refusal_of(deal_values, c.fields);
    // Stops the test here if the fields were accepted, since the lines below dereference the
    // result.
    ASSERT_TRUE(refused) << c.fields.dump();
    EXPECT_EQ(refused->field, c.field) << c.fields.dump() << ": " << refused->message;
    EXPECT_EQ(refused->code, c.code) << c.fields.dump() << ": " << refused->message;
  }
}

// A valid entry naming a deal and a wallet that exist in no database. The reading rules look only
// at the fields; whether the two exist is found out by the operations tested further down.
const Json PAYMENT{{"deal", "d-1"}, {"kind", "payment_in"}, {"date", "2027-01-05"}, {"amount", 480}, {"wallet", "w-1"}};

TEST(DealEntryReadingRules, StoredAndRefused) {
  // A settlement may be negative or zero, unlike a payment, and one of zero moves no money and so
  // needs no wallet.
  const Json accepted[] = {
      PAYMENT,
      with(PAYMENT, {{"kind", "settlement"}, {"amount", -1250}}),
      with(PAYMENT, {{"kind", "settlement"}, {"amount", 0}, {"wallet", nullptr}}),
      with(PAYMENT, {{"kind", "swap_received"}, {"amount", "250.5"}, {"note", " from Ben "}}),
  };
  for (const Json& fields : accepted) EXPECT_EQ(refusal_of(deal_entry_values, fields), std::nullopt) << fields.dump();
  // accepted[3] has spaces around its note and its amount as text; they come back trimmed and as a
  // number.
  EXPECT_EQ(deal_entry_object("e", deal_entry_values(accepted[3]))["note"], "from Ben");
  EXPECT_EQ(deal_entry_object("e", deal_entry_values(accepted[3]))["amount"], 250.5);

  struct Case {
    Json fields;
    const char* field;
    const char* code;
  };
  // The settlement of 10 with a blank wallet is the counterpart of the accepted one of 0: a wallet
  // is required once there is money to move, and " " counts as none. The 65-character deal id is
  // refused for its length alone, without a lookup.
  const Case cases[] = {
      {with(PAYMENT, {{"deal", nullptr}}), "deal", error_code::REQUIRED},
      {with(PAYMENT, {{"deal", std::string(65, 'd')}}), "deal", error_code::TOO_LONG},
      {with(PAYMENT, {{"kind", "refund"}}), "kind", error_code::CONFLICT},
      {with(PAYMENT, {{"date", "2027-13-01"}}), "date", error_code::BAD_DATE},
      {with(PAYMENT, {{"date", nullptr}}), "date", error_code::REQUIRED},
      {with(PAYMENT, {{"amount", nullptr}}), "amount", error_code::REQUIRED},
      {with(PAYMENT, {{"amount", 0}}), "amount", error_code::BELOW_MIN},
      {with(PAYMENT, {{"kind", "payment_out"}, {"amount", -5}}), "amount", error_code::BELOW_MIN},
      {with(PAYMENT, {{"amount", 2e12}}), "amount", error_code::OUT_OF_RANGE},
      {with(PAYMENT, {{"wallet", nullptr}}), "wallet", error_code::REQUIRED},
      {with(PAYMENT, {{"kind", "settlement"}, {"amount", 10}, {"wallet", " "}}), "wallet", error_code::REQUIRED},
      {with(PAYMENT, {{"note", std::string(1001, 'x')}}), "note", error_code::TOO_LONG},
  };
  for (const Case& c : cases) {
    std::optional<Refused> refused = refusal_of(deal_entry_values, c.fields);
    ASSERT_TRUE(refused) << c.fields.dump();
    EXPECT_EQ(refused->field, c.field) << c.fields.dump() << ": " << refused->message;
    EXPECT_EQ(refused->code, c.code) << c.fields.dump() << ": " << refused->message;
  }
}

// Calls an operation that is expected to succeed and hands back its answer, from which the callers
// take the new uuid. A refusal is reported together with the whole answer, but the test goes on.
Json ok(LocalDevice& d, const std::string& op, Json args) {
  Json result = d.call(op, std::move(args));
  EXPECT_EQ(result["ok"], true) << op << ": " << result.dump();
  return result;
}

TEST(DealOperations, AddUpdateListPageAndDelete) {
  LocalDevice d;
  std::string cage = add_wallet(d, "Cage", "cash");
  // Taken after the wallet is added, so that only the two deals count towards the difference.
  int nudges = d.nudges;
  std::string anna = ok(d, "add_deal", Json::array({with(SALE, {{"markup", 1.2}})}))["deal"]["uuid"];
  std::string stable = ok(d, "add_deal", Json::array({BACKING}))["deal"]["uuid"];
  EXPECT_EQ(d.nudges, nudges + 2) << "every write nudges sync";

  // An update carries the complete deal and not just what changed, so the name, kind and cut are
  // sent again along with the new members.
  ok(d, "update_deal", Json::array({stable, with(BACKING, {{"archived", 1}, {"makeup", 1}})}));
  Json deals = d.call("get_deals")["deals"];
  ASSERT_EQ(deals.size(), 2u);
  EXPECT_EQ(deals[0]["name"], "Anna") << "open deals first";
  EXPECT_EQ(deals[0]["markup"], 1.2);
  EXPECT_EQ(deals[1]["makeup"], 1);
  EXPECT_EQ(deals[1]["archived"], 1);

  // Entries, typed as the dialog types amounts; listed oldest first, paged.
  for (const char* date : {"2027-01-03", "2027-01-01", "2027-01-02"})
    ok(d, "add_deal_entry", Json::array({with(PAYMENT, {{"deal", anna}, {"date", date}, {"wallet", cage},
                                                        {"amount", "1,240.50"}})}));
  // An entry of the other deal, which must not show up in the first deal's totals and must survive
  // its deletion.
  ok(d, "add_deal_entry", Json::array({with(PAYMENT, {{"deal", stable}, {"wallet", cage}})}));
  // Skips one entry and takes two: of the days 01, 02 and 03 the page holds 02 and 03, although 03
  // was entered first. The total stays 3, as it counts the deal's entries and not the page's.
  Json page = d.call("get_deal_entries", Json::array({anna, 1, 2}));
  EXPECT_EQ(page["total"], 3);
  ASSERT_EQ(page["entries"].size(), 2u);
  EXPECT_EQ(page["entries"][0]["date"], "2027-01-02");
  EXPECT_EQ(page["entries"][0]["amount"], 1240.5);
  EXPECT_EQ(page["entries"][1]["date"], "2027-01-03");

  // The oldest entry, dated 2027-01-01, which was the second one added.
  std::string first = d.call("get_deal_entries", Json::array({anna, 0, 1}))["entries"][0]["uuid"];
  // Keeps the date, so the entry is still the first in the list when it is read back below.
  ok(d, "update_deal_entry", Json::array({first, with(PAYMENT, {{"deal", anna}, {"wallet", cage}, {"kind", "payment_out"},
                                                                 {"date", "2027-01-01"}, {"amount", 300}})}));
  EXPECT_EQ(d.call("get_deal_entries", Json::array({anna, 0, 1}))["entries"][0]["kind"], "payment_out");
  ok(d, "delete_deal_entry", Json::array({first}));
  // Null for both the offset and the limit is accepted; the total is 2 after the deletion.
  EXPECT_EQ(d.call("get_deal_entries", Json::array({anna, nullptr, nullptr}))["total"], 2);

  // A deal goes with its entries; the other deal's stay.
  ok(d, "delete_deal", Json::array({anna}));
  EXPECT_EQ(d.call("get_deals")["deals"].size(), 1u);
  EXPECT_EQ(d.call("get_deal_entries", Json::array({anna, 0, 10}))["total"], 0);
  EXPECT_EQ(d.call("get_deal_entries", Json::array({stable, 0, 10}))["total"], 1);
}

TEST(DealOperations, AnEntryNamesALiveDealAndAnOpenWallet) {
  LocalDevice d;
  std::string cage = add_wallet(d, "Cage", "cash");
  std::string old = add_wallet(d, "Old", "cash");
  std::string deal = ok(d, "add_deal", Json::array({SWAP}))["deal"]["uuid"];
  // Made while the wallet is still open, because once it is archived below no new entry may name
  // it.
  std::string entry =
      ok(d, "add_deal_entry", Json::array({with(PAYMENT, {{"deal", deal}, {"wallet", old}})}))["entry"]["uuid"];
  ok(d, "archive_wallet", Json::array({old, true}));

  // Uses the open wallet, so that the missing deal is the only thing wrong.
  Json no_deal = d.call("add_deal_entry", Json::array({with(PAYMENT, {{"deal", "no-such-deal"}, {"wallet", cage}})}));
  EXPECT_EQ(no_deal["ok"], false);
  EXPECT_NE(no_deal["error"].get<std::string>().find("No such deal."), std::string::npos) << no_deal.dump();
  Json archived = d.call("add_deal_entry", Json::array({with(PAYMENT, {{"deal", deal}, {"wallet", old}})}));
  EXPECT_EQ(archived["ok"], false) << "an archived wallet takes no new money";
  EXPECT_NE(archived["error"].get<std::string>().find("archived"), std::string::npos) << archived.dump();
  // An edit that keeps the entry's archived wallet is taken.
  ok(d, "update_deal_entry", Json::array({entry, with(PAYMENT, {{"deal", deal}, {"wallet", old}, {"amount", 90}})}));
  // 150 is past the 100 percent a share can reach. The deal is read back afterwards to see that
  // the 5 it was created with is still there.
  Json bad = d.call("update_deal", Json::array({deal, with(SWAP, {{"swap_percent", 150}})}));
  EXPECT_EQ(bad["ok"], false);
  EXPECT_EQ(bad["field"], "swap_percent");
  EXPECT_EQ(d.call("get_deals")["deals"][0]["swap_percent"], 5.0) << "a refused edit writes nothing";
}

// Deals that came and went leave every read of the log as it was: the
// figures, the insights, the year and the balances are those of a log that
// never had any, and the records differ in nothing but their own uuids.
TEST(DealOperations, ALogWithoutLiveDealsAnswersAsOneThatNeverHadAny) {
  LocalDevice plain, staked;
  // Both logs get the same sessions in the same order; whatever differs later must come from the
  // wallet and deal that only one of them had.
  for (LocalDevice* d : {&plain, &staked}) {
    ok(*d, "add_session", Json::array({{{"type", "Tournament"}, {"buy_in", 1000}, {"cash_out", 5000},
                                        {"date", "2027-01-02"}, {"hours", 6}}}));
    ok(*d, "add_session", Json::array({{{"type", "Cash"}, {"buy_in", 200}, {"cash_out", 90}, {"date", "2027-01-03"},
                                        {"hours", 2.5}, {"big_blind", 2}}}));
  }
  std::string cage = add_wallet(staked, "Cage", "cash");
  std::string deal = ok(staked, "add_deal", Json::array({SALE}))["deal"]["uuid"];
  ok(staked, "add_deal_entry", Json::array({with(PAYMENT, {{"deal", deal}, {"wallet", cage}})}));
  // The deal goes first and takes its entry with it, so nothing names the wallet any more when it
  // is deleted next.
  ok(staked, "delete_deal", Json::array({deal}));
  ok(staked, "delete_wallet", Json::array({cage}));

  const std::pair<const char*, Json> reads[] = {
      {"get_figures", Json::array({nullptr})},
      {"get_insights", Json::array({nullptr})},
      {"get_location_figures", Json::array({nullptr})},
      {"get_year_summary", Json::array({2027, nullptr})},
      {"get_balances", Json::array({nullptr})},
      {"get_deals", Json::array()},
  };
  // The year's list of sessions logged late names when each was logged: each log's own instant.
  auto answer = [](LocalDevice& d, const char* op, const Json& args) {
    // Erased only from answers that are objects, as the member can't be removed from any other
    // kind. Comparing the dumped text then covers all the rest of the answer, members no case
    // names included.
    Json result = d.call(op, args);
    if (result.is_object()) result.erase("logged");
    return result.dump();
  };
  for (const auto& [op, args] : reads) EXPECT_EQ(answer(staked, op, args), answer(plain, op, args)) << op;
  auto contents = [](LocalDevice& d) {
    Json records = d.call("get_sessions");
    // Drops what each device sets for itself, the uuid and the two instants; all other members
    // must be equal, and so must the order of the records.
    for (Json& record : records)
      for (const char* own : {"uuid", "updated_at", "logged_at"}) record.erase(own);
    return records.dump();
  };
  EXPECT_EQ(contents(staked), contents(plain));
}

}  // namespace
