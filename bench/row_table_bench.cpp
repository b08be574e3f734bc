// Prints the median times of one refresh of the shared tables and inputs on
// the offscreen platform: a node list of 5,000 rows (refresh and paint), a wide
// table of 5,000 rows (refresh with its measured rows), and a form of 50 number
// fields taking new values.
#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/base/assets.h"
#include "app/i18n/strings.h"
#include "app/ui/inputs.h"
#include "app/ui/row_table.h"
#include "bench/median_ms.h"

namespace {

using bench::medianMs;

// The cells are made in the callback, one row per call, so building Rows costs the same for any
// count. Each row has three cells, so columns should hold three entries in the same order. Row 3
// reads "Node 3" and "4.5" and is the one selected row.
app::RowTable::Rows nodeRows(int count, std::vector<app::RowTable::Column> columns) {
  return {.columns = std::move(columns), .count = count, .row = [](int i) {
            return app::RowTable::Row{.cells = {{.text = QStringLiteral("Node %1").arg(i)},
                                                {.text = QString::number(i * 1.5, 'f', 1)},
                                                {.text = QStringLiteral("52.5000 / 13.4000")}},
                                      .selected = i == 3};
          }};
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt picks its platform plugin in this constructor, so the environment variable has to be set
  // before it.
  QApplication application(argc, argv);
  constexpr int kRows = 5000;

  app::RowTable list(nodeRows(
      kRows, {{QStringLiteral("Name"), 4}, {QStringLiteral("Demand"), 2, true}, {QStringLiteral("Coords"), 3}}));
  list.resize(600, 800);
  list.show();
  // Handles the events that showing the list has queued, so that they don't fall into the first
  // timed run.
  QCoreApplication::processEvents();
  const double listMs = medianMs(51, [&] {
    list.setRows(nodeRows(
        kRows, {{QStringLiteral("Name"), 4}, {QStringLiteral("Demand"), 2, true}, {QStringLiteral("Coords"), 3}}));
    // repaint() paints before it returns. update() would only queue a paint event, and no event
    // loop runs inside the timed function to handle it.
    list.viewport()->repaint();
  });
  std::printf("node list, %d rows, refresh and paint: %.2f ms (rows asked: %d)\n", kRows, listMs, list.computedRows());

  const std::vector<app::RowTable::Column> legs{
      {QStringLiteral("Leg")}, {QStringLiteral("Value"), 0, true}, {QStringLiteral("Coords")}};
  app::WideTable wide(nodeRows(kRows, legs));
  wide.resize(600, 800);
  // Building the rows, with a copy of legs, is part of the timed work. This table is never shown,
  // so no painting is asked for here.
  const double wideMs = medianMs(21, [&] { wide.setRows(nodeRows(kRows, legs)); });
  std::printf("wide table, %d rows (%d measured), refresh: %.2f ms\n", kRows, app::RowTable::kMeasuredRows, wideMs);

  // The fields are given a pointer to these strings. Declared before the form, they are destroyed
  // after it and its fields.
  const app::Strings strings = app::Strings::load(app::resourceAssets(), "de");
  QWidget form;
  auto* column = new QVBoxLayout(&form);
  std::vector<app::NumberField*> fields;
  for (int i = 0; i < 50; ++i) {
    fields.push_back(
        new app::NumberField({.label = QStringLiteral("Field %1").arg(i), .value = i, .strings = &strings}));
    // Adding a field to the layout makes the form its parent, and the form deletes it. The vector
    // only borrows the pointers.
    column->addWidget(fields.back());
  }
  form.show();
  QCoreApplication::processEvents();
  int round = 0;
  const double formMs = medianMs(51, [&] {
    // Odd rounds add 0.5 and even rounds add nothing: field 7 starts at 7, then gets 7.5, 7, 7.5
    // and so on. Each call thus brings a value that differs from the one before.
    ++round;
    for (int i = 0; i < 50; ++i)
      fields[static_cast<std::size_t>(i)]->setValues(
          {.label = QStringLiteral("Field %1").arg(i), .value = i + round % 2 * 0.5, .strings = &strings});
  });
  std::printf("form of 50 number fields, new values: %.2f ms\n", formMs);
  return 0;
}
