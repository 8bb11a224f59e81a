#pragma once
// The few records with the largest wins (or losses) seen so far, kept while
// the log streams past so that no list of every record is needed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/json.hpp"
#include "base/values.hpp"
#include "store/db.hpp"

namespace varnio {

class TopRecords {
 public:
  // `larger_first`: wins by profit descending; otherwise losses by profit
  // ascending. Equal profits go by id ascending.
  TopRecords(size_t limit, bool larger_first) : limit_(limit), larger_first_(larger_first) {}

  // True when a record with this profit and id would be kept: ask first, so
  // that the record's text is only read for the few that make the list.
  bool would_keep(double profit, int64_t id) const {
    return kept_.size() < limit_ || before(Entry{profit, id, nullptr}, kept_.back());
  }
  void keep(double profit, int64_t id, Json record) {
    Entry entry{profit, id, std::move(record)};
    kept_.insert(std::upper_bound(kept_.begin(), kept_.end(), entry,
                                  [this](const Entry& a, const Entry& b) { return before(a, b); }),
                 std::move(entry));
    if (kept_.size() > limit_) kept_.pop_back();
  }
  Json list() const {
    Json out = Json::array();
    for (const Entry& e : kept_) out.push_back(e.record);
    return out;
  }

 private:
  struct Entry {
    double profit;
    int64_t id;
    Json record;
  };
  bool before(const Entry& a, const Entry& b) const {
    if (a.profit != b.profit) return larger_first_ ? a.profit > b.profit : a.profit < b.profit;
    return a.id < b.id;
  }
  size_t limit_;
  bool larger_first_;
  std::vector<Entry> kept_;
};

// What a top list shows of a record read from `rows`: its id, date, type,
// location ("" when it has none) and profit, the columns named by position.
struct TopRecordColumns {
  int date;
  int location;
  int type;
};
inline Json top_record_entry(const Statement& rows, TopRecordColumns columns, int64_t id, double profit) {
  Json record = object_with_room(5);
  record["id"] = id;
  record["date"] = rows.json(columns.date);
  record["type"] = rows.json(columns.type);
  record["location"] = rows.is_null(columns.location) ? Json("") : rows.json(columns.location);
  record["profit"] = round_to(profit, 2);
  return record;
}

}  // namespace varnio
