/*
 * Builds a small window of named controls and applies TranslateWindow, first with a French
 * language file and then with English. It checks every caption, and Qt's own dialog texts, after
 * each switch. A second test checks that the splash dialog adds dots only once it is shown.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "TestSupport.h"
#include "app/SplashDlg.h"
#include "app/TranslateWindow.h"
#include "settings/Language.h"

namespace {
QString FrenchFixture() { return TestDataPath(QStringLiteral("settings/Lng/corvida_fr.lng")); }
}  // namespace

class TestTranslateWindow : public QObject {
  Q_OBJECT

  struct TWindow {
    // Window is the parent of each control through its layout, so the raw pointers below need no
    // separate deletion.
    QWidget Window;
    QLabel* Title;
    QPushButton* Go;
    QGroupBox* Options;
    QComboBox* Kinds;
    QSpinBox* Copies;
    TWindow() {
      Window.setObjectName(QStringLiteral("WindowTest"));
      Window.setWindowTitle(QStringLiteral("Test window"));
      auto* layout = new QVBoxLayout(&Window);
      Title = new QLabel(QStringLiteral("Title"));
      Title->setObjectName(QStringLiteral("LabelTitle"));
      Go = new QPushButton(QStringLiteral("Go"));
      Go->setObjectName(QStringLiteral("ButtonGo"));
      Go->setToolTip(QStringLiteral("Start"));
      Options = new QGroupBox(QStringLiteral("Options"));
      Options->setObjectName(QStringLiteral("GroupOptions"));
      Kinds = new QComboBox;
      Kinds->setObjectName(QStringLiteral("ComboKinds"));
      Kinds->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
      Copies = new QSpinBox;
      Copies->setObjectName(QStringLiteral("SpinCopies"));
      Copies->setMaximum(99);
      for (QWidget* w :
           {static_cast<QWidget*>(Title), static_cast<QWidget*>(Go), static_cast<QWidget*>(Options),
            static_cast<QWidget*>(Kinds), static_cast<QWidget*>(Copies)})
        layout->addWidget(w);
    }
    // Collects the captions in the order of m_english: the two combo items are joined with '|' and
    // the spin maximum is given as text.
    QStringList Texts() const {
      return {Window.windowTitle(),
              Title->text(),
              Go->text(),
              Go->toolTip(),
              Options->title(),
              Kinds->itemText(0) + QLatin1Char('|') + Kinds->itemText(2),
              QString::number(Copies->maximum())};
    }
  };

  // Keys passed to TranslateWindow: "labeltitle" differs in case from the object name and is still
  // translated; the .Hint, .Items and .Maximum suffixes target the tooltip, combo items and spin
  // maximum; the unknown name and the empty string must be tolerated.
  const QStringList m_names = {QStringLiteral("WindowTest"),
                               QStringLiteral("labeltitle"),
                               QStringLiteral("ButtonGo"),
                               QStringLiteral("ButtonGo.Hint"),
                               QStringLiteral("GroupOptions"),
                               QStringLiteral("ComboKinds.Items"),
                               QStringLiteral("SpinCopies.Maximum"),
                               QStringLiteral("NoSuchControl"),
                               QString()};
  // The starting captions; after switching back, each one must be restored from these values.
  const QStringList m_english = {QStringLiteral("Test window"), QStringLiteral("Title"),
                                 QStringLiteral("Go"),          QStringLiteral("Start"),
                                 QStringLiteral("Options"),     QStringLiteral("One|Three"),
                                 QStringLiteral("99")};

  QTemporaryDir m_config;

 private slots:
  void initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
  }

  // French and back: every caption comes back from the saved English value, and the
  // toolkit's own texts follow.
  void switchToFrenchAndBack() {
    TWindow window;
    InitLanguage(true, FrenchFixture());
    TranslateWindow(&window.Window, m_names);
    QCOMPARE(
        window.Texts(),
        (QStringList{QStringLiteral("Fenêtre d'essai"), QStringLiteral("Titre\nDeuxième ligne"),
                     QStringLiteral("Aller\tvite"), QStringLiteral("Lancer"),
                     QStringLiteral("Réglages"), QStringLiteral("Un|Trois"), QStringLiteral("9")}));
    // The toolkit's own dialog texts follow the loaded language.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));

    InitLanguage(true, {}, true, QStringLiteral("English"));
    TranslateWindow(&window.Window, m_names);
    QCOMPARE(window.Texts(), m_english);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  }

  void splashWindow() {
    TSplashDlg splash;
    splash.SetText(QStringLiteral("Objects creation"));
    // A dot added before ShowFaded is dropped; after showing, two dots give "..".
    splash.AddDot();  // not shown yet: no dot
    QCOMPARE(splash.Text(), QStringLiteral("Objects creation"));
    splash.ShowFaded();
    splash.AddDot();
    splash.AddDot();
    QCOMPARE(splash.Text(), QStringLiteral("Objects creation.."));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
};

// The full main creates the widget application that these windows need.
QTEST_MAIN(TestTranslateWindow)
#include "tst_translatewindow.moc"
