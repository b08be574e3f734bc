#pragma once
// The frame shared by the dialogs of this folder: a card of a chosen width in
// the window's dialog host, with a title, a content column that scrolls when it
// is too high, and a row of actions at the bottom (text buttons, then the filled
// one). Each dialog fills the column and answers through its own callbacks.
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace app {

class DialogHost;

class DialogCard : public QFrame {
  Q_OBJECT

 public:
  // `width` is the card's width in logical pixels (less on a narrow window);
  // `height` fixes its height (0: as high as its content). Both shrink to keep
  // 24 px from the window's edges. The card is not shown until `open`.
  DialogCard(QWidget* context, int width, const QString& title, int height = 0);
  ~DialogCard() override;

  QLabel* title() const { return title_; }
  // The scrolling column of the content, and its widget.
  QVBoxLayout* body() const { return body_; }
  QWidget* content() const { return content_; }
  QHBoxLayout* actions() const { return actions_; }
  // Adds a text button (flat) or the filled button at the end of the actions.
  QPushButton* addTextButton(const QString& text);
  QPushButton* addFilledButton(const QString& text);

  // Shows the card on top of the window's dialogs. A dismissible card is closed
  // by Escape or a tap outside it after `onDismiss` ran.
  void open(bool dismissible, std::function<void()> onDismiss = {});
  // Closes the card (it is deleted later); nothing when it is already closed.
  void close();
  bool isClosed() const { return closed_; }
  // Runs once when the card is closed by any road: close, dismissal or the end
  // of its window.
  void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
  // Whether Escape and a tap outside close the card from now on.
  void setDismissible(bool dismissible);
  // Lets the host place the card again after its content changed.
  void contentChanged();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QPointer<DialogHost> host_;
  int width_;
  int height_;
  QLabel* title_;
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* body_;
  QHBoxLayout* actions_;
  bool closed_ = false;
  std::function<void()> onClosed_;
  void finish_();
};

// Small texts of the dialogs: secondary colour at 12 px, or plain; never rich text.
QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);
// An upper-case section heading: small, semi-bold, widened letter spacing.
QLabel* sectionHeading(const QString& text, QWidget* parent = nullptr);

// Takes the part of a dialog that is built anew out of `column` before its
// rebuild. The control that asked for the rebuild may still be running, so the
// old part leaves the dialog now and is kept in `retired`; the part retired at
// the rebuild before is deleted.
void retirePart(QPointer<QWidget>& retired, QWidget* part, QVBoxLayout* column);

}  // namespace app
