// Following the program file: watch events only start a short settle timer; the file is then
// compared with its last seen state, so a log written next to the program reports nothing.
#include "app/file_follower.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace cnc {

namespace {

constexpr int kSettleMillis = 150;

}  // namespace

TFileFollower::TFileFollower(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMillis);
  connect(&settle_, &QTimer::timeout, this, &TFileFollower::Settled);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
}

TFileFollower::Signature TFileFollower::Read(const QString& path) {
  Signature sig;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return sig;
  sig.exists = true;
  sig.size = static_cast<qint64>(st.st_size);
  sig.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  sig.changedNs = static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  sig.inode = static_cast<quint64>(st.st_ino);
  return sig;
}

void TFileFollower::Follow(const QString& path) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  settle_.stop();
  path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  if (path_.isEmpty()) return;
  seen_ = Read(path_);
  Renew();
}

void TFileFollower::Seen() {
  if (!path_.isEmpty()) seen_ = Read(path_);
}

// A replaced file is a new file: watch it again (and the folder, should it have been recreated).
void TFileFollower::Renew() {
  QString folder = QFileInfo(path_).absolutePath();
  if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
  if (QFileInfo::exists(path_) && !watcher_.files().contains(path_)) watcher_.addPath(path_);
}

void TFileFollower::Settled() {
  if (path_.isEmpty()) return;
  Renew();
  Signature now = Read(path_);
  // A file that is gone is waited for: editors remove it for a moment while they save.
  if (!now.exists || now == seen_) return;
  seen_ = now;
  emit Changed(path_);
}

}  // namespace cnc
