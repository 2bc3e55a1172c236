#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// Two console programs joined by a pipe (the first one's standard output is the second one's
// standard input), both in one process group that a stop ends as a whole. The second
// program's output and the first one's standard error arrive as lines (cut at CR, LF and
// CR LF, bytes that are not UTF-8 shown as U+FFFD, a last line without a delimiter kept).
// Programs get their arguments as a list: no shell ever reads them.
class TStillPipeline : public QObject {
  Q_OBJECT

 public:
  struct TProgram {
    QString Program;
    QStringList Arguments;
  };
  struct TResult {
    int FirstExitCode = -1;  // 128 + signal when a program was ended by a signal
    int SecondExitCode = -1;
    QString Error;  // why a program did not start
  };

  explicit TStillPipeline(QObject* parent = nullptr);
  ~TStillPipeline() override;

  std::function<void(const QString& line)> OnLine;
  std::function<void(const TResult& result)> OnDone;

  void Start(const TProgram& first, const TProgram& second, const QString& workingDirectory);
  // Ends both programs (their process group); OnDone is not called afterwards.
  void Stop();
  bool IsRunning() const;
  // "jpeg2yuv ... | mpeg2enc ...", each argument quoted as a shell would need it.
  QString CommandText() const;

 private:
  void Read(QProcess& process, QByteArray& tail, bool errorChannel);
  void Deliver(const QByteArray& bytes);
  void ProcessEnded();

  QProcess m_first;
  QProcess m_second;
  QByteArray m_firstTail;
  QByteArray m_secondTail;
  TProgram m_firstProgram, m_secondProgram;
  TResult m_result;
  qint64 m_group = 0;
  int m_running = 0;
  bool m_stopped = false;
};
