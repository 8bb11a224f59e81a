#pragma once
// Where tests reach into the safety copies. Only tests include this header;
// in the program every hook stays empty.
#include <cstdint>
#include <functional>

namespace varnio::test_seam {

// Called after each chunk of a copy is written, with the bytes written so
// far. Tests use it to cut a copy short.
extern std::function<void(int64_t)> copy_written;
// The instant (milliseconds since the epoch) that names the next copy, in
// place of the system clock. Tests fix it so that copies share one millisecond.
extern std::function<int64_t()> copy_instant;

}  // namespace varnio::test_seam
