#pragma once
// The summary cards of the solution tab: a card shows a grey label over a
// bold value; the objective's card is framed in blue with a small tag. The
// row lays its cards out again for every width it gets.
#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <vector>

#include "app/ui/solution_tab/solution_cards.h"

namespace app {

class SummaryCardWidget : public QFrame {
  Q_OBJECT

 public:
  SummaryCardWidget(const SummaryCard& card, const QString& objectiveTag, QWidget* parent = nullptr);
  const SummaryCard& card() const { return card_; }
  QLabel* label() const { return label_; }
  QLabel* value() const { return value_; }
  QLabel* tag() const { return tag_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit_();

  SummaryCard card_;
  QLabel* label_;
  QLabel* value_;
  QLabel* tag_ = nullptr;
};

class SummaryCardsRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCardHeight = 64;
  SummaryCardsRow(const std::vector<SummaryCard>& cards, const QString& objectiveTag, QWidget* parent = nullptr);
  const std::vector<SummaryCardWidget*>& cards() const { return cards_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_();
  std::vector<SummaryCardWidget*> cards_;
};

}  // namespace app
