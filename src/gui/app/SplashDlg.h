#pragma once

#include <QWidget>

class QLabel;

// The start-up window: a frameless, stay-on-top window with one information label.
class TSplashDlg : public QWidget {
  Q_OBJECT

 public:
  explicit TSplashDlg(QWidget* parent = nullptr);

  // Shows the window, fading it in where the platform has translucent windows.
  void ShowFaded();
  // Replaces the label's text.
  void SetText(const QString& text);
  // Appends "." to the label while the window is visible.
  void AddDot();
  QString Text() const;

 private:
  void Refresh();

  QLabel* m_label;
};
