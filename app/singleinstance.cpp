// QLockFile writes the holder's process id into the file and treats a file
// whose process is gone as stale, so a crash never blocks later starts.
#include "app/singleinstance.h"

#include <QDir>

TSingleInstance::TSingleInstance(const QString& key) : lock_(std::make_unique<QLockFile>(LockPath(key)))
{
    lock_->setStaleLockTime(0);
}

QString TSingleInstance::LockPath(const QString& key)
{
    return QDir(QDir::tempPath()).filePath(key + QStringLiteral(".lock"));
}

bool TSingleInstance::Acquire()
{
    if (lock_->tryLock(0))
        return true;
    failed_ = lock_->error() != QLockFile::LockFailedError;
    return false;
}
