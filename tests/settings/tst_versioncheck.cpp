/*
 * Tests the update check: comparing versions, the once-a-day rule, parsing the version document,
 * and fetching it from a local HTTP server. RunCheck drives one TVersionCheck through its Finished
 * signal and returns the result that signal carries. The network tests set a TLocalHttpServer's
 * status and body, point TVersionCheckOptions at it, and then inspect both the result and the
 * request lines the server recorded. VersionDocument supplies well-formed document bodies,
 * optionally with extra key lines.
 */
#include <QDate>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include "LocalHttpServer.h"
#include "startup/VersionCheck.h"

namespace {

// Starts one check and waits for Finished, at most the check's own timeout plus five seconds. The
// isEmpty test covers a signal emitted inside Start itself, which wait would otherwise miss and
// then block on until it times out. If no signal comes, a default-constructed result is returned,
// so the caller's comparisons fail instead of the test hanging.
TVersionCheckResult RunCheck(TVersionCheckOptions options) {
  TVersionCheck check;
  QSignalSpy finished(&check, &TVersionCheck::Finished);
  check.Start(options);
  if (finished.isEmpty() && !finished.wait(options.TimeoutMs + 5000)) return {};
  return finished.constFirst().constFirst().value<TVersionCheckResult>();
}

}  // namespace

// Needed, together with the qRegisterMetaType call in initTestCase, so QSignalSpy can store the
// Finished argument and value<TVersionCheckResult>() can read it back.
Q_DECLARE_METATYPE(TVersionCheckResult)

class TestVersionCheck : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qRegisterMetaType<TVersionCheckResult>(); }

  // Versions compare part by part as numbers, not as text. '0.10.0' beats '0.9.0' because 10 > 9.
  // A missing part counts as zero, so '1.5' equals '1.5.0' but beats '1.4.5' on the second part.
  void compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("two digits beat one") << "0.10.0"
                                         << "0.9.0" << 1;
    QTest::newRow("equal") << "1.4.5"
                           << "1.4.5" << 0;
    QTest::newRow("missing part is zero") << "1.5"
                                          << "1.5.0" << 0;
    QTest::newRow("shorter but newer") << "1.5"
                                       << "1.4.5" << 1;
    QTest::newRow("older") << "0.1.0"
                           << "0.1.1" << -1;
  }
  void compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(VersionCheck::CompareVersions(a, b), expected);
    // Swapping the arguments must negate the result, which checks that the comparison is
    // antisymmetric and returns exactly 1, 0 or -1 for these rows.
    QCOMPARE(VersionCheck::CompareVersions(b, a), -expected);
  }

  // A check is due only when the box is ticked and the last check lies before the given day. An
  // invalid, never-set date counts as due. With the box off, nothing is due even five days later.
  void dailyRule_data() {
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("due");
    const QDate today(2026, 12, 13);
    QTest::newRow("never checked") << QDate() << true << true;
    QTest::newRow("yesterday") << today.addDays(-1) << true << true;
    QTest::newRow("today") << today << true << false;
    QTest::newRow("box off") << today.addDays(-5) << false << false;
  }
  void dailyRule() {
    QFETCH(QDate, last);
    QFETCH(bool, box);
    QFETCH(bool, due);
    // The same fixed day that the rows were built from is passed as today, so the result never
    // depends on the real clock.
    QCOMPARE(VersionCheck::DailyCheckDue(QDate(2026, 12, 13), last, box), due);
  }

  // Document lines: addresses of the wrong scheme are dropped, messages are kept by their
  // version condition, a localised edition's keys replace the plain ones.
  void documentLines() {
    // The document claims version 0.2.0, while the running version passed to ParseDocument is
    // 0.1.0; that running version decides which conditional messages survive.
    const QByteArray doc = VersionDocument(
        QStringLiteral("0.2.0"), {QStringLiteral("HomePage=https://corvida.invalid/"),
                                  QStringLiteral("DownloadPage=file:///etc/passwd"),
                                  QStringLiteral("Distribution=ftp://corvida.invalid/pub"),
                                  QStringLiteral("InfoMessage=Plain for everyone"),
                                  QStringLiteral("InfoMessage=<999 Only older than 9.9.9"),
                                  QStringLiteral("InfoMessage==010 Only 0.1.0"),
                                  QStringLiteral("InfoMessage=>500 Only newer"),
                                  QStringLiteral("GuideFR=https://corvida.invalid/fr/guide")});
    VersionCheck::TVersionDocument parsed =
        VersionCheck::ParseDocument(doc, QStringLiteral("0.1.0"));
    QVERIFY(parsed.Valid);
    QCOMPARE(parsed.Version, QStringLiteral("0.2.0"));
    // The https home page and the ftp distribution address are kept, but the file: download
    // address is emptied.
    QCOMPARE(parsed.HomePage, QStringLiteral("https://corvida.invalid/"));
    QVERIFY(parsed.DownloadPage.isEmpty());
    QCOMPARE(parsed.Distribution, QStringLiteral("ftp://corvida.invalid/pub"));
    // With 0.1.0 running, the unconditional message and the ones with '<' and '=' conditions pass,
    // while the '>' one is dropped. The kept messages are joined in document order, each followed
    // by a carriage return.
    QCOMPARE(parsed.Messages,
             QStringLiteral("Plain for everyone\rOnly older than 9.9.9\rOnly 0.1.0\r"));
    // The localised key is read only when a matching language suffix is passed; without it Guide
    // stays empty even though the line is present.
    QVERIFY(parsed.Guide.isEmpty());
    parsed = VersionCheck::ParseDocument(doc, QStringLiteral("0.1.0"), QStringLiteral("FR"));
    QCOMPARE(parsed.Guide, QStringLiteral("https://corvida.invalid/fr/guide"));
    // Lines that are not enciphered are not read.
    parsed = VersionCheck::ParseDocument(
        QByteArray(VersionCheck::DocumentMarker) + "\nVersion=1.0\nHomePage=https://x.invalid/\n",
        QStringLiteral("0.1.0"));
    QVERIFY(parsed.HomePage.isEmpty());
    // Without the leading marker the whole parse is reported invalid, not just empty.
    QVERIFY(!VersionCheck::ParseDocument("Version=9.0\n", QStringLiteral("0.1.0")).Valid);
  }

  // Against the local server: success is a reply without error and with status 200.
  void checkAgainstLocalServer_data() {
    // The program claims 0.9.0. Success needs status 200 and a document with the marker and a
    // version. NewVersion is set only when the document's version is greater, so 0.10.0 counts as
    // newer while 0.8.12 does not.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("newVersion");
    QTest::newRow("newer") << 200 << VersionDocument(QStringLiteral("0.10.0")) << true << true;
    QTest::newRow("equal") << 200 << VersionDocument(QStringLiteral("0.9.0")) << true << false;
    QTest::newRow("older") << 200 << VersionDocument(QStringLiteral("0.8.12")) << true << false;
    QTest::newRow("404") << 404 << VersionDocument(QStringLiteral("0.10.0")) << false << false;
    QTest::newRow("no marker") << 200 << QByteArray("Version=0.10.0\n") << false << false;
    QTest::newRow("no version") << 200 << VersionDocument(QString()) << false << false;
  }
  void checkAgainstLocalServer() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(bool, newVersion);
    TLocalHttpServer server;
    server.Status = status;
    server.Body = body;
    TVersionCheckOptions options;
    options.Url = server.Url();
    options.ProgramVersion = QStringLiteral("0.9.0");
    options.TimeoutMs = 5000;
    const TVersionCheckResult result = RunCheck(options);
    QCOMPARE(result.Success, success);
    QCOMPARE(result.NewVersion, newVersion);
    // HttpStatus holds the server's status even when the check fails, as in the 404 row.
    QCOMPARE(result.HttpStatus, status);
    // One request, for the document only: no report of any kind goes out.
    QCOMPARE(server.RequestLines, QStringList{"GET /version.txt HTTP/1.1"});
    // The single request must carry the fixed User-Agent header.
    QVERIFY(server.Requests.constFirst().contains(
        QStringLiteral("User-Agent: Mozilla/3.0 (compatible)")));
  }

  void refusedConnection() {
    // The listener takes a free port and is closed when this block ends, leaving a local port that
    // refuses connections. A refused connection must give status 0 and a non-empty error text.
    quint16 port = 0;
    {
      QTcpServer closed;
      QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
      port = closed.serverPort();
    }
    TVersionCheckOptions options;
    options.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/version.txt").arg(port));
    options.ProgramVersion = QStringLiteral("0.1.0");
    const TVersionCheckResult result = RunCheck(options);
    QVERIFY(!result.Success);
    QCOMPARE(result.HttpStatus, 0);
    QVERIFY(!result.ErrorText.isEmpty());
  }

  void slowServerTimesOut() {
    TLocalHttpServer server;
    // The silent server accepts the connection but never answers.
    server.Silent = true;
    TVersionCheckOptions options;
    options.Url = server.Url();
    options.TimeoutMs = 300;
    options.ProgramVersion = QStringLiteral("0.1.0");
    QElapsedTimer clock;
    clock.start();
    const TVersionCheckResult result = RunCheck(options);
    QVERIFY(!result.Success);
    // RunCheck itself would wait 5300 ms, so finishing under 4000 ms proves the check's own 300 ms
    // timeout ended it.
    QVERIFY(clock.elapsed() < 4000);
  }

  // A failed main address is tried once more at the alternate one.
  void alternateAddress() {
    TLocalHttpServer server;
    // The main server answers 404 and is asked exactly once. The alternate server then serves
    // version 1.0.0 at its own path, and the result reflects that reply.
    server.Status = 404;
    TLocalHttpServer alternate;
    alternate.Body = VersionDocument(QStringLiteral("1.0.0"));
    TVersionCheckOptions options;
    options.Url = server.Url();
    options.AlternateUrl = alternate.Url(QStringLiteral("/alt.txt"));
    options.ProgramVersion = QStringLiteral("0.1.0");
    const TVersionCheckResult result = RunCheck(options);
    QVERIFY(result.Success);
    QVERIFY(result.NewVersion);
    QCOMPARE(server.RequestLines.size(), 1);
    QCOMPARE(alternate.RequestLines, QStringList{"GET /alt.txt HTTP/1.1"});
  }

  // Through a proxy the request goes to the proxy, naming the whole address; the real host
  // is never contacted.
  void proxyHonoured() {
    TLocalHttpServer proxy;
    // The proxy is the local server itself, and it serves the same version as the program, so
    // NewVersion stays false.
    proxy.Body = VersionDocument(QStringLiteral("0.1.0"));
    TVersionCheckOptions options;
    options.Url = QUrl(QStringLiteral("http://corvida.invalid/version.txt"));
    options.Proxy = QStringLiteral("127.0.0.1");
    options.ProxyPort = proxy.Port();
    options.ProgramVersion = QStringLiteral("0.1.0");
    const TVersionCheckResult result = RunCheck(options);
    QVERIFY(result.Success);
    QVERIFY(!result.NewVersion);
    QCOMPARE(proxy.RequestLines, QStringList{"GET http://corvida.invalid/version.txt HTTP/1.1"});
  }
};

// Runs on a QCoreApplication event loop, which is all the network calls and timers here need.
QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
