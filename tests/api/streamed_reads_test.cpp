// The reads that write their answer while they read: the text is byte for
// byte what dumping the whole answer gave, over a log long enough to pass
// through the buffer many times, with stored text that is not valid UTF-8;
// a read that fails hands nothing to its sink.
#include <gtest/gtest.h>

#include <string>

#include "api/bridge_protocol.hpp"
#include "figures/stats.hpp"
#include "store/records.hpp"
#include "tests/support/local_device.hpp"

using namespace varnio;
using varnio::testing::LocalDevice;

namespace {

void fill(LocalDevice& d) {
  Connection conn = get_conn(d.db_file);
  Statement insert = prepare_new_record_insert(conn);
  for (int i = 0; i < 1500; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 5, 1 + i % 12, 1 + i % 28);
    Json fields{{"type", i % 3 ? "Cash" : "Tournament"}, {"buy_in", 100 + i % 7}, {"cash_out", (i * 37) % 400 + 0.25},
                {"date", date}, {"location", i % 4 ? "Aria \"high\" room" : ""}, {"notes", "line\nbreak ✎"}};
    if (i % 2) fields["hours"] = 1.5 + i % 4;
    insert_new_record(insert, record_values(fields));
  }
  // Text another program stored: bytes that are not UTF-8 are replaced in the answer.
  conn.exec("UPDATE sessions SET location=CAST(X'4172FF6961' AS TEXT) WHERE id % 97 = 0");
  conn.commit();
}

std::string streamed(void (*write)(const std::string&, const Json&, JsonStream&), const std::string& db,
                     const Json& filter, int* flushes = nullptr) {
  std::string text;
  JsonStream out([&](std::string_view piece) {
    text.append(piece);
    if (flushes) ++*flushes;
  });
  write(db, filter, out);
  out.flush();
  return text;
}

}  // namespace

TEST(StreamedReads, WriteTheTextTheWholeAnswerDumpsTo) {
  LocalDevice d;
  fill(d);
  const Json filters[] = {nullptr, Json{{"type", "Cash"}}, Json{{"start_date", "2022-01-01"}, {"end_date", "2023-06-30"}},
                          Json{{"location", "nowhere"}}};
  for (const Json& filter : filters) {
    int flushes = 0;
    EXPECT_EQ(streamed(write_sessions, d.db_file, filter, &flushes), to_bridge_text(get_sessions(d.db_file, filter)))
        << filter;
    if (filter.is_null()) EXPECT_GT(flushes, 3) << "the list passed through the buffer in pieces";
    EXPECT_EQ(streamed(write_stats, d.db_file, filter), to_bridge_text(get_stats(d.db_file, filter))) << filter;
    // Through the operation table and the bridge, as the page and varnio-call get it.
    Json args = Json::array({filter});
    EXPECT_EQ(to_bridge_text(d.call("get_stats", args)), to_bridge_text(get_stats(d.db_file, filter))) << filter;
    EXPECT_EQ(answer_bridge_message(*d.api, to_bridge_text(Json{{"op", "get_sessions"}, {"args", args}})),
              to_bridge_text(Json{{"value", get_sessions(d.db_file, filter)}}))
        << filter;
  }
}

TEST(StreamedReads, AFailedReadHandsNothingOn) {
  LocalDevice d;
  fill(d);
  for (const char* op : {"get_sessions", "get_stats"}) {
    std::string text;
    JsonStream out([&](std::string_view piece) { text.append(piece); });
    EXPECT_THROW(d.api->write(op, Json::array({"not a filter"}), out), std::exception) << op;
    EXPECT_THROW(d.api->write(op, Json::array({nullptr, 1}), out), std::exception) << op << ": too many arguments";
    EXPECT_EQ(text, "") << op;
    EXPECT_EQ(answer_bridge_message(*d.api, R"({"op":")" + std::string(op) + R"(","args":[7]})"),
              R"({"error":"The filter must be an object."})")
        << op;
  }
}
