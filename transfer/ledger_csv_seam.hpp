#pragma once
// Where tests reach into the ledger's CSV import. Only tests include this
// header; in the program the hook stays empty.
#include <cstdint>
#include <functional>

namespace varnio::test_seam {

// Called after each entry the import stores, with the count so far. Tests
// use it to end the process in the middle of an import.
extern std::function<void(int64_t)> ledger_entry_stored;

}  // namespace varnio::test_seam
