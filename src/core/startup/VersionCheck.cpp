/*
 * Fetches a small version document over HTTP and turns it into a TVersionCheckResult. Start sets
 * the proxy and requests the main address. ReplyFinished either retries once at the alternate
 * address or passes the body to ParseDocument. ParseDocument reads "Version=" in clear, deciphers
 * every other line and then matches keys, filtering messages against the program's version. When a
 * language is given, localised keys win over plain ones. Each Start ends in one Finished signal
 * unless Abort or a later Start cuts it off.
 */
#include "startup/VersionCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

namespace {

const QByteArray kCipherKey = QByteArrayLiteral("Corvida-vcd");
// The byte limit applies twice: ReplyFinished reads no more than this from the reply, and
// ParseDocument cuts its input to it again before splitting lines.
constexpr int kMaxDocumentBytes = 64 * 1024;
constexpr int kMaxDocumentLines = 200;

// Byte i is XORed with key byte i modulo the key length, so the key repeats along the text.
// Applying Mix twice gives the input back, which is why Encipher and Decipher both use it.
QByteArray Mix(QByteArray bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i)
    bytes[i] = char(bytes[i] ^ kCipherKey[i % kCipherKey.size()]);
  return bytes;
}

// The key matches case-insensitively, so "homepage=" also counts. On a match, the rest of the
// line, trimmed, goes into value; without a match, value is left untouched.
bool StartsWithKey(const QString& line, const QString& key, QString* value) {
  if (!line.startsWith(key, Qt::CaseInsensitive)) return false;
  *value = line.mid(key.size()).trimmed();
  return true;
}

// Addresses are accepted by their prefix only: "http" covers both http and https, and ftp is
// allowed just where ftpToo is set (the distribution keys). A refused address leaves the earlier
// value in place.
bool Web(const QString& address, bool ftpToo) {
  return address.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ||
         (ftpToo && address.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive));
}

// A message starting with ">", "=" or "<" and three digits is meant only for the programs
// whose version is newer than, equal to or older than those digits (read as d.d.d).
bool KeepMessage(const QString& message, const QString& programVersion, QString* text) {
  // An empty message has no operator and is kept as it is.
  const QChar op = message.isEmpty() ? QChar() : message.at(0);
  if (op != QLatin1Char('>') && op != QLatin1Char('=') && op != QLatin1Char('<')) {
    *text = message;
    return true;
  }
  // Example: ">120 New features" with program version 1.3. The digits "120" give target "1.2.0",
  // CompareVersions returns 1, so the message is kept as "New features". A bad digit group such as
  // ">1a0" drops the message.
  const QString digits = message.mid(1, 3);
  bool ok = digits.size() == 3;
  for (const QChar c : digits) ok = ok && c.isDigit();
  if (!ok) return false;
  const QString target =
      QString(digits.at(0)) + QLatin1Char('.') + digits.at(1) + QLatin1Char('.') + digits.at(2);
  const int cmp = VersionCheck::CompareVersions(programVersion, target);
  *text = message.mid(5);
  return (op == QLatin1Char('>') && cmp > 0) || (op == QLatin1Char('=') && cmp == 0) ||
         (op == QLatin1Char('<') && cmp < 0);
}

}  // namespace

namespace VersionCheck {

// Parts are compared as unsigned numbers from the left, and the shorter list is padded with zeros,
// so "1.2" equals "1.2.0". A part that fails to convert reads as 0, so "1.2b" compares like "1.0".
// The result is -1, 0 or 1.
int CompareVersions(const QString& a, const QString& b) {
  const QStringList pa = a.trimmed().split(QLatin1Char('.'));
  const QStringList pb = b.trimmed().split(QLatin1Char('.'));
  for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const qulonglong x = i < pa.size() ? pa.at(i).trimmed().toULongLong() : 0;
    const qulonglong y = i < pb.size() ? pb.at(i).trimmed().toULongLong() : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QString Encipher(const QString& text) { return QString::fromLatin1(Mix(text.toUtf8()).toBase64()); }

// Text that is not strict Base64 gives an empty string, which ParseDocument uses to drop lines it
// cannot read.
QString Decipher(const QString& line) {
  const auto decoded = QByteArray::fromBase64Encoding(line.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  return QString::fromUtf8(Mix(*decoded));
}

// Never due when performCheck is off. Otherwise it is due when no date is recorded (an invalid
// date) or the recorded date is before today; a date later than today keeps it off.
bool DailyCheckDue(const QDate& today, const QDate& lastCheck, bool performCheck) {
  return performCheck && (!lastCheck.isValid() || today > lastCheck);
}

TVersionDocument ParseDocument(const QByteArray& data, const QString& programVersion,
                               const QString& language) {
  TVersionDocument doc;
  const QStringList lines = QString::fromUtf8(data.left(kMaxDocumentBytes))
                                .split(QLatin1Char('\n'))
                                .mid(0, kMaxDocumentLines);
  // A body whose first line lacks the marker gives a document with Valid false and nothing else,
  // which ReplyFinished reports as "Not a version document".
  if (lines.isEmpty() ||
      !lines.constFirst().contains(QLatin1String(DocumentMarker), Qt::CaseInsensitive))
    return doc;
  doc.Valid = true;
  QStringList content;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    QString value;
    // Only the "Version=" line is read in clear; when several appear, the last one wins.
    if (StartsWithKey(line, QStringLiteral("Version="), &value)) {
      doc.Version = value;
      continue;
    }
    // Every other line, the marker line included, is deciphered. Lines that do not decipher, or
    // that decipher to blank text, drop out here.
    const QString plain = Decipher(line).trimmed();
    if (!plain.isEmpty()) content << plain;
  }
  QStringList messages;
  QStringList localMessages;
  QString local[4];  // home, download, distribution, guide of the localised edition
  const QString l = language.trimmed();
  // Localised keys are tried first and always consume their line, even when the address is
  // refused. The localised value replaces the plain one afterwards only if it was accepted.
  for (const QString& line : content) {
    QString value;
    QString text;
    if (!l.isEmpty()) {
      if (StartsWithKey(line, QStringLiteral("HomePage") + l + QLatin1Char('='), &value)) {
        if (Web(value, false)) local[0] = value;
        continue;
      }
      if (StartsWithKey(line, QStringLiteral("DownloadPage") + l + QLatin1Char('='), &value)) {
        if (Web(value, false)) local[1] = value;
        continue;
      }
      if (StartsWithKey(line, QStringLiteral("Distribution") + l + QLatin1Char('='), &value)) {
        if (Web(value, true)) local[2] = value;
        continue;
      }
      if (StartsWithKey(line, QStringLiteral("Guide") + l + QLatin1Char('='), &value)) {
        if (Web(value, false)) local[3] = value;
        continue;
      }
      if (StartsWithKey(line, QStringLiteral("InfoMessage") + l + QLatin1Char('='), &value)) {
        if (KeepMessage(value, programVersion, &text)) localMessages << text;
        continue;
      }
    }
    // Plain keys: a later accepted line overrides an earlier one of the same key.
    if (StartsWithKey(line, QStringLiteral("HomePage="), &value)) {
      if (Web(value, false)) doc.HomePage = value;
    } else if (StartsWithKey(line, QStringLiteral("DownloadPage="), &value)) {
      if (Web(value, false)) doc.DownloadPage = value;
    } else if (StartsWithKey(line, QStringLiteral("Distribution="), &value)) {
      if (Web(value, true)) doc.Distribution = value;
    } else if (StartsWithKey(line, QStringLiteral("Guide="), &value)) {
      if (Web(value, false)) doc.Guide = value;
    } else if (StartsWithKey(line, QStringLiteral("InfoMessage="), &value)) {
      if (KeepMessage(value, programVersion, &text)) messages << text;
    }
  }
  if (!local[0].isEmpty()) doc.HomePage = local[0];
  if (!local[1].isEmpty()) doc.DownloadPage = local[1];
  if (!local[2].isEmpty()) doc.Distribution = local[2];
  if (!local[3].isEmpty()) doc.Guide = local[3];
  // Localised messages replace the plain ones as a whole, not one by one, and only if at least one
  // of them survived KeepMessage.
  if (!localMessages.isEmpty()) messages = localMessages;
  // Each message is followed by a carriage return, so messages "A" and "B" give "A\rB\r".
  for (const QString& m : messages) doc.Messages += m + QLatin1Char('\r');
  return doc;
}

}  // namespace VersionCheck

TVersionCheck::TVersionCheck(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

TVersionCheck::~TVersionCheck() { Abort(); }

// Disconnecting first keeps the aborted reply's finished signal away from ReplyFinished, so no
// Finished is emitted for a check that was cut off. The reply is deleted on the event loop rather
// than at once.
void TVersionCheck::Abort() {
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
  }
  m_reply.clear();
}

void TVersionCheck::Start(const TVersionCheckOptions& options) {
  // Any running check is dropped first. The proxy is set on the shared manager before every check,
  // so a blank proxy switches back to a direct connection.
  Abort();
  m_options = options;
  m_usingMain = true;
  if (options.Proxy.trimmed().isEmpty())
    m_network->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  else
    m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.Proxy.trimmed(),
                                      quint16(options.ProxyPort)));
  Request(options.Url);
}

void TVersionCheck::Request(const QUrl& url) {
  // An invalid or empty address ends the check at once: Finished is emitted from inside Start (or
  // ReplyFinished) before that call returns.
  if (!url.isValid() || url.isEmpty()) {
    TVersionCheckResult result;
    result.ErrorText = QStringLiteral("No address");
    emit Finished(result);
    return;
  }
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "*/*");
  request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible)");
  request.setRawHeader("Referer", url.toEncoded());
  // A stalled transfer is aborted after this time and finishes with an error, taking the failure
  // path in ReplyFinished.
  request.setTransferTimeout(m_options.TimeoutMs);
  // Redirects are followed except to a less secure scheme, such as https to http; the status of
  // the final reply is what counts.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  m_reply = m_network->get(request);
  connect(m_reply, &QNetworkReply::finished, this, &TVersionCheck::ReplyFinished);
}

void TVersionCheck::ReplyFinished() {
  // m_reply is cleared before anything is emitted, so IsRunning is false inside Finished handlers
  // and a handler may call Start again. Request sets m_reply anew when the alternate address is
  // tried.
  QNetworkReply* reply = m_reply;
  m_reply.clear();
  if (!reply) return;
  reply->deleteLater();
  TVersionCheckResult result;
  result.HttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.Success = reply->error() == QNetworkReply::NoError && result.HttpStatus == 200;
  if (!result.Success) {
    // The alternate address is tried once, for network errors and for any status other than 200
    // alike. A failure there reports its own error.
    if (m_usingMain && !m_options.AlternateUrl.isEmpty()) {
      m_usingMain = false;
      Request(m_options.AlternateUrl);
      return;
    }
    result.ErrorText = reply->error() != QNetworkReply::NoError
                           ? reply->errorString()
                           : QStringLiteral("HTTP status %1").arg(result.HttpStatus);
    emit Finished(result);
    return;
  }
  // A reply that is not a version document, or that has no Version line, still ends as a failure,
  // and the alternate address is not tried for it.
  result.Document = VersionCheck::ParseDocument(reply->read(kMaxDocumentBytes),
                                                m_options.ProgramVersion, m_options.Language);
  // A document without its marker is no answer at all.
  if (!result.Document.Valid || result.Document.Version.isEmpty()) {
    result.Success = false;
    result.ErrorText = QStringLiteral("Not a version document");
  } else {
    // NewVersion is set only for a newer document version: "0.10.0" against program version
    // "0.9.5" is new, while an equal or older one is not.
    result.NewVersion =
        VersionCheck::CompareVersions(result.Document.Version, m_options.ProgramVersion) > 0;
  }
  emit Finished(result);
}
// The meta-object code is compiled here rather than with the rest of the core: a program
// links it, and the Qt libraries it needs, only when it uses this class.
#include "moc_VersionCheck.cpp"
