#pragma once
// Where tests reach into the database import. Only tests include this
// header; in the program the hook stays empty.
#include <cstdint>
#include <functional>

namespace varnio::test_seam {

// Called after each row read from the source, with the count so far. Tests
// use it to act while an import runs.
extern std::function<void(int64_t)> source_row_read;

}  // namespace varnio::test_seam
