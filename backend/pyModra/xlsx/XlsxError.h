#pragma once
// What the workbook layer raises when a workbook, a sheet, an address or a value
// cannot be served. The client's spreadsheet data names the workbook in front.
#include <string>

#include "base/errors.h"

namespace pyModra::xlsx {

class XlsxError : public base::StatusError {
 public:
  explicit XlsxError(const std::string& message) : base::StatusError(message, 422) {}
};

}  // namespace pyModra::xlsx
