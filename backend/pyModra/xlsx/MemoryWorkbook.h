#pragma once
// A workbook held in memory, for tests of the spreadsheet data: sheets of
// cells set directly, every range read and write recorded, saves counted.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pyModra/xlsx/Workbook.h"

namespace pyModra::xlsx {

class MemoryWorkbook : public Workbook {
 public:
  struct Access {
    std::string sheet;
    std::string address;
  };

  explicit MemoryWorkbook(std::vector<std::string> sheets = {"Sheet1"});

  std::vector<std::string> sheetNames() const override { return order_; }
  void addSheet(const std::string& name) override;
  base::Json readRange(const std::string& sheet, const std::string& address) override;
  void writeRange(const std::string& sheet, const std::string& address, const base::Json& value) override;
  void save() override { ++saves_; }
  // A copy to hand to the object under test, this one staying the template.
  std::unique_ptr<MemoryWorkbook> clone() const { return std::make_unique<MemoryWorkbook>(*this); }

  // Cells by A1 name ("B3"); a cell never set reads as null. Numbers are
  // kept as reals, as in the cells of a workbook file.
  void set(const std::string& sheet, const std::string& cell, base::Json value);
  // Consecutive cells from a corner: a row of values, or rows of values.
  void setRow(const std::string& sheet, const std::string& corner, const base::Json& values);
  void setRows(const std::string& sheet, const std::string& corner, const base::Json& rows);
  base::Json get(const std::string& sheet, const std::string& cell) const;

  const std::vector<Access>& reads() const { return reads_; }
  const std::vector<Access>& writes() const { return writes_; }
  const std::vector<std::string>& added() const { return added_; }
  int saves() const { return saves_; }

 private:
  using Cells = std::map<std::pair<int, int>, base::Json>;
  Cells& sheetCells(const std::string& sheet);

  std::vector<std::string> order_;
  std::map<std::string, Cells> sheets_;
  std::vector<Access> reads_;
  std::vector<Access> writes_;
  std::vector<std::string> added_;
  int saves_ = 0;
};

}  // namespace pyModra::xlsx
