// A test program started again as a child process, with a time limit: the GUI tests run
// each story, and each program on another platform, in a process of its own.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace gui {

// Generous: sanitizer builds start slowly.
constexpr int kChildTimeLimitMs = 120000;

struct Finished {
  bool in_time = false;
  int exit_code = -1;  // -1 when it crashed or was killed
  QString output;      // standard output and error, merged
};

// Runs the program to its end, or kills it after kChildTimeLimitMs.
inline Finished RunChild(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment) {
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setProcessEnvironment(environment);
  child.start(program, arguments);
  Finished finished;
  finished.in_time = child.waitForFinished(kChildTimeLimitMs);
  if (!finished.in_time) {
    child.kill();
    child.waitForFinished(5000);
  }
  finished.exit_code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  finished.output = QString::fromUtf8(child.readAll());
  return finished;
}

}  // namespace gui
