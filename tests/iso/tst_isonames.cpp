#include <QtTest>

#include "iso/CdTreeExtra.h"

// The ISO 9660 name of a file or folder in each naming mode.
class TestIsoNames : public QObject {
  Q_OBJECT

 private slots:
  void isoName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("iso");
    const int l1 = int(TFileSystem::_IsoLevel1);
    const int l2 = int(TFileSystem::_IsoLevel2);
    const int joliet = int(TFileSystem::_Joliet);
    QTest::newRow("blank and long extension") << "My Clip.mpeg" << false << l1 << "MY_CLIP.MPE";
    QTest::newRow("no extension keeps a point") << "readme" << false << l1 << "README.";
    QTest::newRow("leading point") << ".profile" << false << l1 << "_.PRO";
    QTest::newRow("inner points") << "a.b.c" << false << l1 << "AB.C";
    QTest::newRow("folder with point") << "my.docs" << true << l1 << "MYDOCS";
    QTest::newRow("folder with trailing slash") << "docs/" << true << l1 << "DOCS";
    QTest::newRow("long base") << "averyveryverylongname.text" << false << l1 << "AVERYVER.TEX";
    QTest::newRow("accents, level 1")
        << "\u00c9t\u00e9 \u00e0 l'\u00eele.txt" << false << l1 << "ETE_A_L_.TXT";
    QTest::newRow("accents, level 2")
        << "\u00c9t\u00e9 \u00e0 l'\u00eele.txt" << false << l2 << "Ete_a_l_ile.txt";
    QTest::newRow("unknown accents") << "\u00c1 \u00c7" << true << l1 << "___";
    QTest::newRow("level 2 base limit")
        << QString(40, QLatin1Char('x')) + QStringLiteral(".mpeg") << false << l2
        << QString(27, QLatin1Char('x')) + QStringLiteral(".mpe");
    QTest::newRow("Joliet forms level 2 names")
        << "Notes v2.txt" << false << joliet << "Notes_v2.txt";
    QTest::newRow("beyond Latin-1") << "\u65e5\u672c.txt" << false << l1 << "__.TXT";
  }
  void isoName() {
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(int, mode);
    QFETCH(QString, iso);
    QCOMPARE(CdTreeExtra::IsoName(name, folder, static_cast<TFileSystem>(mode)), iso);
  }

  void sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(1000) << "1000 bytes";
    QTest::newRow("kilobytes") << qint64(1536) << "1.50 KB";
    QTest::newRow("megabytes") << qint64(3 * 1048576) << "3.00 MB";
  }
  void sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(CdTreeExtra::SizeText(bytes), text);
  }
};

QTEST_GUILESS_MAIN(TestIsoNames)
#include "tst_isonames.moc"
