#pragma once

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The check for a new version of the program: one HTTP GET of a small text document, read
// line by line. The check never opens a window; the Internet settings page shows its result.
namespace VersionCheck {

// The first line of a version document holds this marker (letter case ignored); a document
// without it counts as empty.
inline constexpr const char* DocumentMarker = "Corvida version document";

// Versions compare as numbers part by part ("0.10.0" is newer than "0.9.0"); a missing part
// counts as 0 and a part that is not a number as 0.
int CompareVersions(const QString& a, const QString& b);

// The text cipher of the document's lines (every line but the marker and "Version="): the
// UTF-8 bytes mixed with a fixed key, in Base64. A line that does not decipher reads as empty.
QString Encipher(const QString& text);
QString Decipher(const QString& line);

// The daily check is due when its box is ticked and no check succeeded today or later.
bool DailyCheckDue(const QDate& today, const QDate& lastCheck, bool performCheck);

// What a version document says for this program.
struct TVersionDocument {
  bool Valid = false;  // the marker was found
  QString Version;
  QString HomePage;
  QString DownloadPage;
  QString Guide;
  QString Distribution;
  // The messages kept for this program, each followed by CR.
  QString Messages;
};

// Reads a document (at most its first 64 KiB and 200 lines). Language is the two-letter code
// of a localised edition, empty for none: its localised keys replace the plain ones.
TVersionDocument ParseDocument(const QByteArray& data, const QString& programVersion,
                               const QString& language = {});

}  // namespace VersionCheck

struct TVersionCheckOptions {
  QUrl Url;
  // Tried once when the main address fails; empty for none.
  QUrl AlternateUrl;
  // An HTTP proxy, empty for a direct connection.
  QString Proxy;
  int ProxyPort = 80;
  int TimeoutMs = 20000;
  QString ProgramVersion;
  QString Language;
};

struct TVersionCheckResult {
  bool Success = false;
  int HttpStatus = 0;
  QString ErrorText;
  VersionCheck::TVersionDocument Document;
  bool NewVersion = false;
};

// One check at a time; Finished reports success only for a reply without a network error and
// with HTTP status 200 (a refused connection has no status at all).
class TVersionCheck : public QObject {
  Q_OBJECT

 public:
  explicit TVersionCheck(QObject* parent = nullptr);
  ~TVersionCheck() override;

  void Start(const TVersionCheckOptions& options);
  bool IsRunning() const { return !m_reply.isNull(); }
  void Abort();

 signals:
  void Finished(const TVersionCheckResult& result);

 private:
  void Request(const QUrl& url);
  void ReplyFinished();

  QNetworkAccessManager* m_network;
  QPointer<QNetworkReply> m_reply;
  TVersionCheckOptions m_options;
  bool m_usingMain = true;
};
