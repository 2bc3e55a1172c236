#include <sys/stat.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "model/MpegFile.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/LoadSaveVCDxmInfo.h"
#include "vcdimager/SyncAnalysis.h"

// The MPEG analysis against stand-ins for vcdxminfo that misbehave: an exit code of 0 is not
// an analysis. Only an analysis that parsed is cached; anything else fails naming the file.
class TestAnalysisStandIns : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QByteArray m_path;

  // Puts a vcdxminfo running `script` first on the search path.
  void StandIn(const QString& script) {
    const QString tool = m_dir.filePath(QStringLiteral("tools/vcdxminfo"));
    QFile f(tool);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(("#!/bin/sh\n" + script).toUtf8());
    f.close();
    QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner));
  }

  QString Clip(const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
      QByteArray data(4096, Qt::Uninitialized);
      for (char& c : data) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
      f.write(data);
    }
    return path;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tools"))));
    m_path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("tools"))) + ':' + m_path);
  }
  void cleanupTestCase() { qputenv("PATH", m_path); }

  void unusableOutputIsNotCached_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("says");
    QTest::newRow("garbage, exit 0") << "echo '<garbage/>'\necho 'all is well'\nexit 0\n"
                                     << "is not an analysis that can be read";
    QTest::newRow("analysis cut short, exit 0")
        << "head -n 60 '" + TestDataPath("analysis/pal_svcd.out") + "'\nexit 0\n"
        << "is not an analysis that can be read";
    QTest::newRow("flood") << "yes '<aps-entry position=\"0\"/>' | head -c 3000000\nexit 0\n"
                           << "it was cut off";
  }
  void unusableOutputIsNotCached() {
    QFETCH(QString, script);
    QFETCH(QString, says);
    StandIn(script);
    const QString path = Clip(QStringLiteral("clip.mpg"));
    QFile::remove(AnalysisCache::FileName(path, false));
    const qint64 limit = TCommandVcdXMinfo::AnalysisTextLimit;
    TCommandVcdXMinfo::AnalysisTextLimit = 1024 * 1024;
    TScriptedUserInterface ui;
    TMpegFile item(path);
    QString refusal;
    const bool analysed = AnalyseSynchronously(item, false, refusal);
    TCommandVcdXMinfo::AnalysisTextLimit = limit;
    QVERIFY(!analysed);
    QVERIFY2(refusal.contains(says), qPrintable(refusal));
    QVERIFY2(refusal.contains(path), qPrintable(refusal));
    QVERIFY(!QFile::exists(AnalysisCache::FileName(path, false)));
  }

  // A cache file that is a named pipe is no cache: it is not read (which would block).
  void cacheThatIsAPipeIsIgnored() {
    const QString path = Clip(QStringLiteral("piped.mpg"));
    const QString cache = AnalysisCache::FileName(path, false);
    QCOMPARE(mkfifo(QFile::encodeName(cache).constData(), 0600), 0);
    QVERIFY(AnalysisCache::Load(path, false).isEmpty());
  }

  // A good analysis is cached; a cache that does not read as one (stored by an older version)
  // is dropped and the file analysed again.
  void goodAnalysisReplacesUnreadableCache() {
    StandIn("cat '" + TestDataPath("analysis/pal_svcd.out") + "'\nexit 0\n");
    const QString path = Clip(QStringLiteral("cached.mpg"));
    QVERIFY(AnalysisCache::Save(path, false, {QStringLiteral("<garbage/>")}, {}, -1));
    QVERIFY(!AnalysisCache::Load(path, false).isEmpty());
    TScriptedUserInterface ui;
    TMpegFile item(path);
    QString refusal;
    QVERIFY2(AnalyseSynchronously(item, false, refusal), qPrintable(refusal));
    QVERIFY(item.Analysed());
    QVERIFY(AnalysisCache::Load(path, false).join('\n').contains(QLatin1String("</mpeg-info>")));
  }
};

QTEST_GUILESS_MAIN(TestAnalysisStandIns)
#include "tst_analysis_standins.moc"
