#pragma once
// Printing the page as it shows now to a PDF file, without a print dialog.
// The desktop shell implements this with the web view's print operation on
// the main thread; the UI harness and varnio-call have none.
#include <string>

namespace varnio {

enum class Paper { A4, Letter };

class PagePrinter {
 public:
  virtual ~PagePrinter() = default;
  // Writes the page, laid out by its print stylesheet on `paper`, to the PDF
  // file `path` (replaced when it exists) and returns once it is written.
  // Throws with the reason when it cannot be written.
  virtual void print_to_pdf(const std::string& path, Paper paper) = 0;
};

}  // namespace varnio
