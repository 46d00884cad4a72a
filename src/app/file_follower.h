// TFileFollower: watches the loaded program on disk and says when it has changed. Editors often
// save by writing a new file and renaming it over the old one, which ends a watch on the file
// itself, so the folder is watched too and the file's watch is renewed after every change.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace cnc {

class TFileFollower : public QObject {
  Q_OBJECT

 public:
  explicit TFileFollower(QObject* parent = nullptr);

  // Follows path from now on (its present state counts as seen); an empty path follows nothing.
  void Follow(const QString& path);
  const QString& Path() const { return path_; }
  // Marks the file's present state as seen, so that only a later change is reported.
  void Seen();

 signals:
  // The file holds something new: written in place, replaced, or back after it was gone.
  void Changed(const QString& path);

 private:
  // What tells two states of the file apart without reading it.
  struct Signature {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;  // time of the last write, in nanoseconds
    qint64 changedNs = 0;   // time of the last change of the file or its entry, in nanoseconds
    quint64 inode = 0;  // a file renamed over the old one has a new one
    bool operator==(const Signature&) const = default;
  };
  static Signature Read(const QString& path);
  void Renew();
  void Settled();

  QFileSystemWatcher watcher_;
  QTimer settle_;  // an editor writes in several pieces: report once they have settled
  QString path_;
  Signature seen_;
};

}  // namespace cnc
